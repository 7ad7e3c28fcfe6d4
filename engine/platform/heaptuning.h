#pragma once
// The C library's heap, set for a program that draws frames for a long time: large blocks
// (128 KiB and more) are always taken straight from the system and given back to it when freed.
// By default the C library raises the size that counts as large each time such a block is freed,
// after which the software renderer's large scratch blocks are carved from the heap, stay there
// scattered between frames, and the process's resident memory creeps up through a run (measured:
// 9 MB over the demo run in a window). Call once, first thing; a no-op where the C library has no
// such setting.

namespace engine {

void tune_heap_for_frames();

}  // namespace engine
