// ResetDemoState: puts every piece of process-wide demo state back to its value at program
// start, so that each run of the demo in one process draws the same frames. That state is:
// the random generator (state 1), the frame clock's start (unlatched: the next Ticks() is 0)
// and scene 6's text overlay (countdown and choice). The sine table is not state: it is
// the same every time it is built. Sequencer::StartSequence calls it first, so the program,
// capture, the benchmarks and the tests all start from it; the millisecond source of the
// frame clock is the caller's and is left alone.
#pragma once

void ResetDemoState();
