// The one switch of every shortcut: how a computation that has a faster way
// to the same bits is carried out.
//
// A shortcut gives the bits of the rule as written by another road: whole
// runs of equal terms at once in an integer frame, a closed form for a sum,
// a quick path for a plain number, two threads on a shared chain. Each has
// its proof beside it, and its plain path beside that, and a test holds the
// two against each other. The switch is chosen once, where a computation
// starts (a series pass, a comparison, the reading of a list), and handed
// down unchanged to everything it calls, so that the plain path is plain all
// the way down. (Threads and vector lanes are no shortcuts: they take the
// same steps, only more at once, and keep switches of their own.)
#pragma once

enum class evaluation {
    shortcuts,     // every shortcut where its proof holds, the plain steps elsewhere (what the programs run)
    term_by_term,  // the plain path: the rule as written, every term (every value) one step at a time, no shortcut
};
