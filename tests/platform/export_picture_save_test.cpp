// The export picture is saved whole or not at all: a failed write keeps the
// old picture, a link to it keeps pointing at it.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/test_support.h"
#include "platform/surface.h"

TEST(SurfacePicture, AFailedSaveKeepsTheOldPictureWhole) {
    const std::string dir = testsupport::MakeTempDir();
    const std::string path = dir + "/design.bmp";
    Surface small(4, 4);
    small.SetBackColor(0x0000FF);
    ASSERT_TRUE(small.SavePicture(path));
    const std::string old = testsupport::ReadAll(path);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    // A picture larger than the file-size limit lets through fails as a full disk does.
    Surface big(600, 600);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = big.SavePicture(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::ReadAll(path), old);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary left beside it

    // Saved through a link: the link stays, its target gets the new picture with its permissions.
    const std::string link = dir + "/link.bmp";
    ASSERT_EQ(::symlink("design.bmp", link.c_str()), 0);
    ASSERT_TRUE(big.SavePicture(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(QImage(QString::fromStdString(path)).width(), 600);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
