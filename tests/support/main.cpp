#include <gmock/gmock.h>

#include <filesystem>

namespace {

/// Gives each test an empty current directory, which stays afterwards to be looked at.
class ScratchFolders : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override
    {
        const auto folder = m_root / test.test_suite_name() / test.name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }

    std::filesystem::path m_root = std::filesystem::current_path() / "scratch";
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolders);
    return RUN_ALL_TESTS();
}
