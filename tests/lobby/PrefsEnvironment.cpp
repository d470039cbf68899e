#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace {

// The Login window opens its preferences store once per run: keep it in a temporary folder
// for the whole test program.
class PrefsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_folder = std::make_unique<TempPrefsFolder>(); }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<TempPrefsFolder> m_folder;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new PrefsEnvironment);

} // namespace
