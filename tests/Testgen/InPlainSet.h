// Tests that write a set's files run in an empty folder of their own,
// opened as a run opens its set's folder, under the plain layout.
#ifndef QUORVANDEL_IN_PLAIN_SET_H
#define QUORVANDEL_IN_PLAIN_SET_H

#include "TempFolder.h"
#include "set/SetFolders.h"

class InPlainSet : public InTempFolder {
protected:
    void SetUp() override
    {
        InTempFolder::SetUp();
        auto keepOn = [](int) { return true; };
        ASSERT_EQ(openSet(set, ".", PLAIN_LAYOUT, LineEnd::LF, true, false, keepOn).err, 0);
    }
    void TearDown() override
    {
        closeSet(set);
        InTempFolder::TearDown();
    }

    SetFolders set;
};

#endif
