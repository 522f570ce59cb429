#pragma once
// Rate: the rating prompt.  Interim: the rating popup is not built yet; the check after a classic
// win is counted and opens nothing.
class Rate {
public:
    static inline int checkCount = 0;
    static void CheckRateStatus() { ++checkCount; }
};
