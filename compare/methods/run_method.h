// How a method takes a run of terms of one magnitude.
#pragma once

enum class run_method {
    shortcuts,     // whole stretches of the run where the argument beside the code shows their result
    term_by_term,  // one step of the method for every term: the method as written
};
