// The chain routines and lit-set switching, on a small chain built here.
#include <gtest/gtest.h>

#include "element_chain.h"
#include "host_panel.h"
#include "recording_host.h"

// This test program stands in for a module: the framework reads the host
// table from its ImportTable.
extern "C" {
GAUGESIMPORT ImportTable = {{{IMPORT_ID_PANELS, 0}, {0, 0}}};
}

namespace {

using test_support::recording_host;

// A face and five elements: lit set 1, 2; normal set 3, 4; index 5 outside both.
struct Chain {
    ELEMENT_HEADER elements[6] = {};
    ELEMENT_HEADER* next[6][2] = {};
    GAUGE_HEADER header{};
    ELEMENT_HEADER* list[2] = {};

    Chain() {
        const UINT32 flags[6] = {0x1, 0x40000007, 0x40000007, 0x40000003, 0x40000003, 0x3};
        for (int i = 0; i < 6; ++i) {
            elements[i].image_flags = flags[i];
            elements[i].gauge_header = &header;
            if (i < 5) {
                next[i][0] = &elements[i + 1];
                elements[i].next_element = next[i];
            }
        }
        list[0] = &elements[0];
        header.elements_list = list;
    }
    UINT32 flags(int i) const { return elements[i].image_flags; }
};

TEST(ElementAt, WalksTheChainFromTheRoot) {
    Chain chain;
    EXPECT_EQ(ElementAt(&chain.elements[0], 0), &chain.elements[0]);
    EXPECT_EQ(ElementAt(&chain.elements[0], 3), &chain.elements[3]);
    EXPECT_EQ(ElementAt(&chain.elements[0], 5), &chain.elements[5]);  // the last element
    EXPECT_EQ(ElementAt(&chain.elements[0], 6), nullptr);             // one past the end
    EXPECT_EQ(ElementAt(&chain.elements[0], 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(ElementAt(nullptr, 0), nullptr);  // missing root
    EXPECT_EQ(ElementAt(nullptr, 2), nullptr);
}

TEST(ElementAt, AnEmptyNextListEndsTheChain) {
    Chain chain;
    chain.next[1][0] = nullptr;  // a list whose first entry is 0
    EXPECT_EQ(ElementAt(&chain.elements[0], 1), &chain.elements[1]);
    EXPECT_EQ(ElementAt(&chain.elements[0], 2), nullptr);
    chain.next[1][0] = &chain.elements[2];
    chain.elements[2].next_element = nullptr;  // no list at all
    EXPECT_EQ(ElementAt(&chain.elements[0], 2), &chain.elements[2]);
    EXPECT_EQ(ElementAt(&chain.elements[0], 3), nullptr);
}

TEST(HideAndShow, ChangeOnlyTheGivenFlagsOfTheElementAtAnIndex) {
    Chain chain;
    ShowElementAt(&chain.elements[0], 1);
    EXPECT_EQ(chain.flags(1), 0x7u);
    HideElementAt(&chain.elements[0], 1);
    EXPECT_EQ(chain.flags(1), 0x40000007u);
    HideElementAt(&chain.elements[0], 5, ImageBright);
    EXPECT_EQ(chain.flags(5), 0x7u);
    ShowElementAt(&chain.elements[0], 5, ImageBright);
    EXPECT_EQ(chain.flags(5), 0x3u);

    Chain untouched;
    HideElementAt(&chain.elements[0], 6);  // one past the end
    ShowElementAt(&chain.elements[0], 6);
    HideElementAt(nullptr, 0);
    ShowElementAt(nullptr, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(chain.flags(i), untouched.flags(i)) << "element " << i;
}

class LitSets : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::reset_recording_host();
        ImportTable.entries[0].fnptr = &recording_host().table;
    }
    void switch_at(double light) {
        recording_host().tokens[LIGHT_TOKEN] = light;
        SwitchLitSets(&chain.header, &light_var, &sets);
    }

    const UINT32 lit[2] = {1, 2};
    const UINT32 normal[2] = {3, 4};
    const LIT_SETS sets = {lit, 2, normal, 2};
    MODULE_VAR light_var = {LIGHT_TOKEN, 0, 0, 0.0, 0.0};
    Chain chain;
    const Chain initial;
};

TEST_F(LitSets, LightValuesSwitchExactlyAtZeroAndOne) {
    struct Case {
        double light;
        UINT32 lit_flags, normal_flags;
    };
    // Each step starts from the flags the step before left behind.
    const Case steps[] = {
        {0.5, 0x40000007, 0x40000003},  // neither 0 nor 1: nothing changes
        {2.0, 0x40000007, 0x40000003}, {-1.0, 0x40000007, 0x40000003},
        {0.0, 0x40000007, 0x00000003},                                 // normal set shown
        {0.5, 0x40000007, 0x00000003}, {1.0, 0x00000007, 0x40000003},  // lit set shown
        {2.0, 0x00000007, 0x40000003}, {-1.0, 0x00000007, 0x40000003},
        {0.0, 0x40000007, 0x00000003},  // and back again
    };
    for (const auto& step : steps) {
        switch_at(step.light);
        for (int i : {1, 2}) EXPECT_EQ(chain.flags(i), step.lit_flags) << "light " << step.light;
        for (int i : {3, 4}) EXPECT_EQ(chain.flags(i), step.normal_flags) << "light " << step.light;
        EXPECT_EQ(chain.flags(0), initial.flags(0)) << "the face is never switched";
        EXPECT_EQ(chain.flags(5), initial.flags(5)) << "elements outside the sets stay";
    }
}

TEST_F(LitSets, ReadsTheLightThroughLookupVarEveryTime) {
    switch_at(0.5);
    switch_at(1.0);
    int lookups = 0;
    for (const auto& call : recording_host().calls)
        if (call.entry == 40 && call.root == &light_var) ++lookups;
    EXPECT_EQ(lookups, 2);
    EXPECT_TRUE(recording_host().traps.empty());
}

}  // namespace
