// Look-ups by device id over a drive list answer as a walk of the list in order would.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/DataStubs.h"
#include "model/PdIndex.h"
#include "model/PhysicalDevice.h"

namespace {

// A drive whose id read gives `status` (0: the id).
class IdOnly : public fake::PdDataStub {
public:
    IdOnly(uint16_t id, int32_t status) : PdDataStub(nullptr, nullptr), id(id), status(status) {}
    int32_t getDeviceId(uint16_t* out) override {
        // A failed read leaves the output untouched, so the status is the only sign of it.
        if (status == 0) *out = id;
        return status;
    }

private:
    uint16_t id;
    int32_t status;
};

class PdIndexTest : public ::testing::Test {
protected:
    PhysicalDevice* add(uint16_t id, int32_t status = 0) {
        drives.emplace_back(new PhysicalDevice(new IdOnly(id, status), nullptr));
        list.add(drives.back().get());
        return drives.back().get();
    }
    std::vector<std::unique_ptr<PhysicalDevice>> drives;
    // Holds bare pointers to what drives owns. One test adds five entries, so the 4 is not an
    // upper limit.
    ArrayList<PhysicalDevice*> list{4};
    PdIndex index;
};

TEST_F(PdIndexTest, FirstDriveWithTheIdAndNothingPastAnUnreadableOne) {
    PhysicalDevice* five = add(5);
    PhysicalDevice* seven = add(7);
    add(5);
    // find gives up at this drive, as a walk in order would, and so misses 9. findAny goes on past
    // it. Id 8 itself is found by neither, because it was never read.
    add(8, 3);  // the walk ends here
    PhysicalDevice* nine = add(9);
    index.sync(&list);
    // Two drives have id 5, and the earlier one wins.
    EXPECT_EQ(five, index.find(5));
    EXPECT_EQ(seven, index.find(7));
    EXPECT_EQ(nullptr, index.find(9));
    EXPECT_EQ(nullptr, index.find(8));
    EXPECT_EQ(nine, index.findAny(9));
    EXPECT_EQ(nullptr, index.findAny(8));
    EXPECT_TRUE(index.stops());
    EXPECT_FALSE(index.stopsAtMissingDrive());
    // The status is the one the unreadable drive returned.
    EXPECT_EQ(3, index.getStopStatus());
}

TEST_F(PdIndexTest, FollowsTheListAsItGrowsAndStopsAtAMissingDrive) {
    add(1);
    index.sync(&list);
    EXPECT_FALSE(index.stops());
    EXPECT_EQ(nullptr, index.find(2));
    PhysicalDevice* two = add(2);
    // A drive added to the list is found only after another sync, which picks up the growth.
    index.sync(&list);
    EXPECT_EQ(two, index.find(2));
    // A null entry ends the walk just like an unreadable drive, but is reported separately.
    list.add(nullptr);
    PhysicalDevice* three = add(3);
    index.sync(&list);
    EXPECT_TRUE(index.stopsAtMissingDrive());
    EXPECT_EQ(nullptr, index.find(3));
    EXPECT_EQ(three, index.findAny(3));
}

TEST_F(PdIndexTest, AnotherListIsIndexedAfresh) {
    add(1);
    index.sync(&list);
    ArrayList<PhysicalDevice*> other(4);
    std::unique_ptr<PhysicalDevice> four(new PhysicalDevice(new IdOnly(4, 0), nullptr));
    other.add(four.get());
    // Syncing with another list drops the entries of the first, so id 1 is gone.
    index.sync(&other);
    EXPECT_EQ(nullptr, index.find(1));
    EXPECT_EQ(four.get(), index.find(4));
    index.reset();
    EXPECT_EQ(nullptr, index.find(4));
}

}  // namespace
