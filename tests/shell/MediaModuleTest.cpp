#include <gtest/gtest.h>

#include "robot/Speech.h"
#include "shell/MediaModule.h"

// Sound and speech come from a module of their own, found beside the program (the tests' one
// folder up) on first use.
TEST(MediaModuleTest, TheModuleIsFoundAndMakesTheSpeech)
{
    EXPECT_TRUE(MediaModule::Loaded());
    Speech* speech = MediaModule::MakeSpeech();
    ASSERT_NE(speech, nullptr);
    delete speech;
}
