// Makes the aligned nothrow allocations of the code under test fail on demand.
#pragma once

// The allocation with this 1-based number, counted from the call, fails; 0 fails none.
void FailAlignedAllocation(int number);
