/*
 * Collects the calling thread's instruction addresses through the unwinder, one callback per
 * frame, and finds the module of an address through the dynamic loader.
 */
#include "recio/platform/unwind.h"

#include <dlfcn.h>
#include <unwind.h>

#include <cstring>

namespace {

_Unwind_Reason_Code collect(_Unwind_Context* context, void* arg) {
    auto& walk = *static_cast<frame_walk*>(arg);
    int before_instruction = 0;
    const std::uintptr_t pc = _Unwind_GetIPInfo(context, &before_instruction);
    // The unwinder's last step past the outermost frame has no address.
    if (pc == 0) return _URC_NO_REASON;
    // The check comes before the store: with a capacity of 4, pcs[0] to pcs[3] are filled and the
    // fifth frame ends the walk.
    if (walk.count == walk.capacity) return _URC_NORMAL_STOP;
    walk.pcs[walk.count++] = pc;
    return _URC_NO_REASON;
}

}  // namespace

bool walk_stack(frame_walk& walk) {
    walk.count = 0;
    const _Unwind_Reason_Code rc = _Unwind_Backtrace(collect, &walk);
    walk.reached_end = rc == _URC_END_OF_STACK || (rc == _URC_NORMAL_STOP && walk.count == walk.capacity);
    return walk.count > 0 || walk.reached_end;
}

void prepare_unwinder() {
    std::uintptr_t pcs[4];
    frame_walk walk{pcs, 4};
    walk_stack(walk);
    (void)module_of(reinterpret_cast<std::uintptr_t>(&prepare_unwinder));
}

// The image is a view into the loader's own string, so it holds only while the module stays
// loaded; "/lib/libm.so" gives "libm.so".
frame_module module_of(std::uintptr_t pc) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(pc), &info) == 0 || info.dli_fname == nullptr) return {};
    const char* name = info.dli_fname;
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    return {name, reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
}
