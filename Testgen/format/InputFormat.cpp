#include "format/InputFormat.h"

#include "core/InputRules.h"
#include "format/Reader.h"

bool validateStep(TestReader& r, int step, TestSizes& sizes)
{
    switch (step) {
        case 0:
            return readNumber(r, N_RULE, sizes.n);
        case 1:
            return readSpace(r);
        case 2:
            return readNumber(r, K_RULE, sizes.k);
        case 3:
        case 6:
            return readLineEnd(r);
        case 4:
            return readRows(r, COORD_RULE, sizes.k, sizes.n);
        case 5:
            return readNumber(r, Q_RULE, sizes.q);
        case 7:
            return readRows(r, COORD_RULE, sizes.k, sizes.q);
        default:
            return readEnd(r);
    }
}

bool validateTest(TestReader& r)
{
    TestSizes sizes = {0, 0, 0};
    for (int step = 0; step < VALIDATE_STEPS; ++step) {
        if (!validateStep(r, step, sizes)) return false;
    }
    return true;
}
