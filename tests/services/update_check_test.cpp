/*
 * Tests the update check from both ends: catalogue bytes built in memory go straight to the
 * reader, and a local HTTP server feeds the download code and the whole check. Results land in the
 * global Update, which also carries inputs such as the base address, the expected setup size and
 * the catalogue deadline, so state has to be reset before a test can trust what it reads there.
 * The download tests share a fixture that points the temporary folder, the base address and the
 * language table at test values. Smaller tests pin the file digest, number grouping and address
 * prefix helpers.
 */
#include "services/update_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <climits>
#include <vector>

#include "common/language_fixture.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "platform/internet.h"
#include "services/app_globals.h"
#include "common/catalogue_bytes.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"

namespace {

using CatalogueEntry = catalogue::Entry;
using catalogue::Catalogue;
using catalogue::Put32;

// The size stands first in an entry's extra data and takes 4 bytes. With a 32-character digest
// behind it the extra data is 36 bytes long, the shortest length the tests expect to yield both
// values.
std::string SizeBytes(int32_t size) {
    std::string s;
    Put32(s, size);
    return s;
}
const std::string DigestA = "0CC175B9C0F1B6A831C399E269772661";  // MD5 of "a"
const std::string DigestB = "900150983CD24FB0D6963F7D28E17F72";  // MD5 of "abc"

// True means that the catalogue was intact and an entry qualified. False covers both damage and
// nothing newer, so a test that must tell them apart has to build its bytes accordingly.
bool Read(const std::string& bytes) {
    // Update is global: without this reset, values from an earlier read could satisfy the
    // expectations that follow.
    Update = UpdateCheckState{};
    InputFile in = InputFile::FromBytes(bytes);
    return ReadUpdateCatalogue(in);
}

}  // namespace

// Both entries are newer than the program's own 10500. The lower version stands last and is still
// the one offered, so position in the catalogue decides, not the highest number. Version 10501 is
// written as "1.05.01", with two digits for each of the last two parts.
TEST(UpdateCatalogue, TheLastQualifyingEntryWins) {
    EXPECT_TRUE(Read(Catalogue({{10, 10502, SizeBytes(9) + DigestB, "two", ""},
                                {10, 10501, SizeBytes(7) + DigestA, "one", ""}})));
    EXPECT_EQ(Update.UpdateVersionText, "1.05.01");
    EXPECT_EQ(Update.UpdateSetupName, "OrvantelleLet-1.05.01-setup.exe");
    EXPECT_EQ(Update.UpdateSetupSize, 7);
    EXPECT_EQ(Update.UpdateSetupDigest, DigestA);
    EXPECT_EQ(Update.UpdateNotes1, "one");
}

TEST(UpdateCatalogue, OtherProductsAndTheOwnVersionNeverQualify) {
    // Each entry fails on one condition only: product 11 has a newer version, and product 10 has
    // the version already running.
    EXPECT_FALSE(Read(Catalogue({{11, 10600, SizeBytes(7) + DigestA, "", ""}, {10, 10500, "", "", ""}})));
    EXPECT_TRUE(Update.UpdateSetupName.empty());
    EXPECT_FALSE(Read(Catalogue({})));
}

// The length alone decides what is read: under 4 bytes gives nothing, 4 to 35 a size, 36 or more a
// size and a digest. Surplus bytes must still be skipped, or the two texts behind them would be
// read from the wrong place.
TEST(UpdateCatalogue, TheExtraDataGivesSizeAndDigestByItsLength) {
    struct Case {
        std::string extra;
        int32_t size;
        std::string digest;
    };
    const Case cases[] = {
        {"\x01\x02", 0, ""},                         // E = 2: neither
        {SizeBytes(1234) + std::string(16, 'x'), 1234, ""},  // E = 20: a size only
        {SizeBytes(1234) + DigestA, 1234, DigestA},         // E = 36: both
        {SizeBytes(1234) + DigestA + "skip", 1234, DigestA},  // E = 40: both, 4 bytes skipped
    };
    for (const Case& c : cases) {
        // In the first text the blank before the line break stays, because only blanks at the very
        // ends are removed and the text ends in a line feed.
        ASSERT_TRUE(Read(Catalogue({{10, 10501, c.extra, "  notes one \r\n", " deux "}}))) << c.extra.size();
        EXPECT_EQ(Update.UpdateSetupSize, c.size) << c.extra.size();
        EXPECT_EQ(Update.UpdateSetupDigest, c.digest) << c.extra.size();
        // the texts after the extra data are read in step, without their blanks at both ends
        EXPECT_EQ(Update.UpdateNotes1, "notes one \r\n") << c.extra.size();
        EXPECT_EQ(Update.UpdateNotes2, "deux") << c.extra.size();
    }
}

// The later entry wins but has no extra data. Its size must come out as 0 and not as the 7 of the
// entry before it, otherwise the download would be measured against another setup.
TEST(UpdateCatalogue, AnEntryNeverBorrowsAnEarlierEntrysSizeOrDigest) {
    EXPECT_TRUE(Read(Catalogue({{10, 10501, SizeBytes(7) + DigestA, "", ""}, {10, 10502, "", "", ""}})));
    EXPECT_EQ(Update.UpdateVersionText, "1.05.02");
    EXPECT_EQ(Update.UpdateSetupSize, 0);
    EXPECT_TRUE(Update.UpdateSetupDigest.empty());
}

TEST(UpdateCatalogue, DamagedCataloguesAreRefused) {
    const std::string good = Catalogue({{10, 10501, SizeBytes(7) + DigestA, "notes", ""}});
    // Tries every proper prefix, from the empty input to a catalogue that lacks just its last
    // byte.
    for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(Read(good.substr(0, cut))) << cut;
    std::string negativeExtra = good;
    // Bytes 0 and 1 hold the count, 2 and 3 the product, 4 to 7 the version, so the extra length
    // starts at byte 8.
    negativeExtra[8] = '\xFF';  // E = -1 (bytes 8 and 9)
    negativeExtra[9] = '\xFF';
    EXPECT_FALSE(Read(negativeExtra));
    EXPECT_FALSE(Read(Catalogue({{10, 10501, SizeBytes(-5) + DigestA, "", ""}})));  // a negative size
    std::string count = good;
    // The count is stored low byte first, so changing byte 0 alone turns 1 into 5.
    count[0] = '\x05';  // five entries announced, one there
    EXPECT_FALSE(Read(count));
    // The one entry present was complete and would have qualified, yet running out of data
    // afterwards withdraws the offer.
    EXPECT_TRUE(Update.UpdateSetupName.empty());
}

// In the cases with entries, the first one is good and the damage comes after it, so the reader
// has already met a valid offer when it fails. The setup name, size and digest must then be empty,
// while the version text and notes keep their earlier values.
TEST(UpdateCatalogue, ADamagedCatalogueLeavesNothingOfAnEarlierEntry) {
    const CatalogueEntry offered{10, 10502, SizeBytes(7) + DigestA, "offered", ""};
    std::string negativeExtra = Catalogue({offered, {10, 10503, "", "", ""}});
    // The size of a catalogue with one entry is also the offset at which a second entry starts.
    // Skipping its 2-byte product and 4-byte version leads to the extra length.
    const size_t second = Catalogue({offered}).size() + 2 + 4;  // the second entry's extra length
    negativeExtra[second] = '\xFF';
    negativeExtra[second + 1] = '\xFF';
    std::string announcedMore = Catalogue({offered});
    announcedMore[0] = '\x02';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a second entry with a negative extra length", negativeExtra},
        {"a second entry with a negative size", Catalogue({offered, {10, 10503, SizeBytes(-1) + DigestB, "", ""}})},
        {"a size beyond any setup", Catalogue({offered, {10, 10503, SizeBytes(INT32_MAX), "", ""}})},
        {"a second entry cut short", Catalogue({offered, {10, 10503, SizeBytes(9) + DigestB, "n", ""}}).substr(0, 90)},
        {"more entries announced than there are", announcedMore},
        {"a negative count", "\xFF\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills the state by hand instead of calling Read, whose reset would wipe the earlier
        // values this test needs to follow.
        Update = UpdateCheckState{};
        Update.UpdateVersionText = "1.05.09";
        Update.UpdateNotes1 = "earlier notes";
        Update.UpdateSetupName = "earlier";
        Update.UpdateSetupSize = 3;
        Update.UpdateSetupDigest = DigestB;
        InputFile in = InputFile::FromBytes(c.bytes);
        EXPECT_FALSE(ReadUpdateCatalogue(in));
        EXPECT_EQ(Update.UpdateSetupName, "");
        EXPECT_EQ(Update.UpdateSetupSize, 0);
        EXPECT_EQ(Update.UpdateSetupDigest, "");
        // what an earlier check found is not replaced by a damaged catalogue
        EXPECT_EQ(Update.UpdateVersionText, "1.05.09");
        EXPECT_EQ(Update.UpdateNotes1, "earlier notes");
    }
}

TEST(FileDigestTest, StandardDigests) {
    const std::string dir = testsupport::MakeTempDir();
    struct Case {
        std::string bytes;
        const char* digest;
    };
    // The lengths probe MD5's padding, which adds at least 9 bytes to fill 64-byte blocks. At 56
    // bytes the message no longer shares its block with the padding (56 + 9 = 65), so a second
    // block is needed.
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215EF0796A20BCAAAE116D3876C664A"},  // 56 bytes
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = dir + "/f" + std::to_string(i);
        testsupport::WriteAll(path, cases[i].bytes);
        EXPECT_EQ(FileDigest(path), cases[i].digest) << cases[i].bytes;
    }
    // 64 bytes fill one block exactly, which leaves the padding a block of its own. The 80 bytes
    // below are one full block and a rest of 16.
    std::string sixtyFour;
    for (int i = 0; i < 4; ++i) sixtyFour += "0123456789abcdef";
    testsupport::WriteAll(dir + "/64", sixtyFour);
    EXPECT_EQ(FileDigest(dir + "/64"), "FE3A1FF59F3B89B2AD3D33F08984874B");
    std::string eighty;
    for (int i = 0; i < 8; ++i) eighty += "1234567890";
    testsupport::WriteAll(dir + "/80", eighty);
    EXPECT_EQ(FileDigest(dir + "/80"), "57EDF4A22BE3C955AC49DA2E2107B67A");
    // A file that can't be read gives an empty string, which differs from the digest of an empty
    // file in the first case above.
    EXPECT_EQ(FileDigest(dir + "/missing"), "");
}

TEST(WebHelpers, GroupThousands) {
    // The sign takes up a place like a digit: "-123" has four characters, so a space goes before
    // the last three. INT32_MIN is included because its positive value does not fit in 32 bits.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},          {12, "12"},           {123, "123"},          {1000, "1 000"},
        {100000, "100 000"}, {1234567, "1 234 567"}, {-123, "- 123"},     {-1234, "-1 234"},
        {INT32_MIN, "-2 147 483 648"}, {INT32_MAX, "2 147 483 647"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(GroupThousands(n), text) << n;
}

// With true the prefix is added unless it is already there; with false it is removed if present.
// Applying the same direction twice changes nothing for a lower-case prefix.
TEST(WebHelpers, HttpPrefix) {
    EXPECT_EQ(HttpPrefix("www.x.example", true), "http://www.x.example");
    EXPECT_EQ(HttpPrefix("http://www.x.example", true), "http://www.x.example");
    EXPECT_EQ(HttpPrefix("http://www.x.example", false), "www.x.example");
    EXPECT_EQ(HttpPrefix("www.x.example", false), "www.x.example");
    EXPECT_EQ(HttpPrefix("HTTP://www.x.example", false), "HTTP://www.x.example");  // the test is exact
    EXPECT_EQ(HttpPrefix("HTTP://www.x.example", true), "http://HTTP://www.x.example");
}

namespace {
// Gives each test a fresh server and temporary folder. Tests change Update and the server's
// answers freely, since neither outlives the test.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Update = UpdateCheckState{};
        temp_ = testsupport::MakeTempDir();
        // CheckForUpdates stores the catalogue in this folder, which is why the tests below look
        // for _updates.dat under temp_.
        App.TempFolder = temp_;
        ASSERT_TRUE(server_.Listening());
        Update.UpdateBaseUrl = server_.BaseUrl();
        // The progress tests compare whole lines, so the two texts are fixed here: the first is
        // for a known setup size, the second for an unknown one.
        testsupport::SetLanguageTable(
            {{0x7344, "Downloading version %1\n%2 / %3 bytes"}, {0x7349, "Downloading: %1 bytes received"}});
    }
    void TearDown() override {
        // The reset also drops a DownloadLabel callback, which may hold references to locals of a
        // test body that has already ended.
        Update = UpdateCheckState{};
        Language = {};
    }
    std::string temp_;
    LocalHttpServer server_;
};
}  // namespace

TEST_F(DownloadTest, AGoodFileArrivesWhole) {
    QByteArray body(5000, 'x');
    server_.Set("setup.exe", {200, body, -1});
    std::vector<std::string> captions;
    Update.DownloadLabel = [&](const std::string& t) { captions.push_back(t); };
    const std::string local = temp_ + "/setup.exe";
    ASSERT_TRUE(DownloadFile(server_.BaseUrl() + "setup.exe", local, true));
    EXPECT_EQ(testsupport::ReadAll(local), body.toStdString());
    // only the owner can read what was fetched
    EXPECT_EQ(QFile(QString::fromStdString(local)).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(DownloadTest, AServerErrorATruncatedFileAndAWrongSizeFailAndLeaveNoFile) {
    server_.Set("error", {500, "oops", -1});
    // The answer announces 2000 bytes but carries 1000, so the transfer ends early although the
    // status is 200.
    server_.Set("short", {200, QByteArray(1000, 'x'), 2000});
    server_.Set("missing-size", {200, QByteArray(1000, 'x'), -1});
    // All the attempts share one path, so each check after a download shows that this attempt left
    // nothing behind.
    const std::string local = temp_ + "/file";
    EXPECT_FALSE(DownloadFile(server_.BaseUrl() + "error", local, false));
    EXPECT_FALSE(FileExists(local));
    EXPECT_FALSE(DownloadFile(server_.BaseUrl() + "short", local, false));
    EXPECT_FALSE(FileExists(local));
    EXPECT_FALSE(DownloadFile(server_.BaseUrl() + "nothing-here", local, false));  // 404
    EXPECT_FALSE(FileExists(local));
    // The catalogue said 1,500 bytes: 1,000 are not the setup.
    Update.UpdateSetupSize = 1500;
    EXPECT_FALSE(DownloadFile(server_.BaseUrl() + "missing-size", local, true));
    EXPECT_FALSE(FileExists(local));
    // An address that is not http or https is never fetched.
    EXPECT_FALSE(DownloadFile("file:///etc/passwd", local, false));
    EXPECT_FALSE(FileExists(local));
}

TEST_F(DownloadTest, TheProgressLineWithAKnownSizeIsRewrittenInEveryFifthPercent) {
    Update.UpdateSetupSize = 1000000;
    Update.UpdateVersionText = "1.05.01";
    double last = 0;
    struct Case {
        int64_t received;
        bool shown;
    };
    // The share is cut to a whole percent and shown when it divides by 5. Of 1,000,000 bytes,
    // 9,900 is 0 percent and shown, 10,000 is 1 and not, 59,999 is still 5, and 990,000 is 99.
    const Case cases[] = {{0, true},      {9900, true},    {10000, false}, {49999, false},
                          {50000, true},  {59999, true},   {60000, false}, {100000, true},
                          {1000000, true}, {990000, false}};
    for (const Case& c : cases) EXPECT_EQ(!DownloadProgressText(c.received, 0, last).empty(), c.shown) << c.received;
    EXPECT_EQ(DownloadProgressText(50000, 0, last), "Downloading version 1.05.01\n50 000 / 1 000 000 bytes");
    // A setup near 2 GB: the share is computed in 64 bits.
    Update.UpdateSetupSize = 2000000000;
    EXPECT_EQ(DownloadProgressText(1900000000, 0, last), "Downloading version 1.05.01\n1 900 000 000 / 2 000 000 000 bytes");
    // Without a size: every half second, a line of its own.
    Update.UpdateSetupSize = 0;
    // A call that shows nothing must leave last alone. Had 10.4 been stored, 10.6 would be only
    // 0.2 s later and stay silent; measured from 10 it is 0.6 s and due.
    last = 10;
    EXPECT_EQ(DownloadProgressText(2048, 10.4, last), "");
    EXPECT_EQ(DownloadProgressText(2048, 10.6, last), "Downloading: 2 048 bytes received");
    EXPECT_EQ(last, 10.6);
}

TEST_F(DownloadTest, CheckForUpdatesFetchesAndReadsTheCatalogue) {
    server_.Set("_updates.dat", {200, QByteArray::fromStdString(Catalogue({{10, 10501, SizeBytes(1) + DigestA, "n", ""}})), -1});
    ASSERT_TRUE(CheckForUpdates());
    EXPECT_EQ(Update.UpdateSetupName, "OrvantelleLet-1.05.01-setup.exe");
    EXPECT_EQ(server_.Hits("_updates.dat"), 1);
    // the base address without its closing "/" names the same folder
    Update.UpdateBaseUrl.pop_back();
    EXPECT_TRUE(CheckForUpdates());
    // The checks before this one succeeded, so the empty setup name below shows that a failed
    // fetch also withdraws an offer found earlier.
    server_.Set("_updates.dat", {503, "busy", -1});
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_TRUE(Update.UpdateSetupName.empty());
    Update.UpdateBaseUrl = "ftp://127.0.0.1/";
    EXPECT_FALSE(CheckForUpdates());
}

TEST_F(DownloadTest, AHugeCatalogueIsCutAtItsLimitWhileItArrivesAndLeavesNoFile) {
    const std::string local = temp_ + "/_updates.dat";
    const QByteArray catalogue = QByteArray::fromStdString(Catalogue({{10, 10501, SizeBytes(1) + DigestA, "n", ""}}));
    constexpr qint64 Huge = 600LL * 1024 * 1024;
    for (const bool announced : {false, true}) {
        SCOPED_TRACE(announced ? "length announced" : "no length announced");
        // A new server for each pass lets the hit and byte counts start from zero.
        LocalHttpServer server;
        ASSERT_TRUE(server.Listening());
        Update.UpdateBaseUrl = server.BaseUrl();
        // The body is a valid catalogue and the streamed bytes come on top of it, so size is the
        // only ground for refusal.
        LocalHttpServer::Response r{200, catalogue, -1};
        r.StreamedBytes = Huge;
        r.AnnounceLength = announced;
        server.Set("_updates.dat", r);
        EXPECT_FALSE(CheckForUpdates());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(local)));
        EXPECT_EQ(server.Hits("_updates.dat"), 1);
        // The server was stopped near the limit, not after sending it all.
        EXPECT_LT(server.Sent("_updates.dat"), 3 * MaxCatalogueBytes);
        // Looks at the whole folder, hidden files included, so a partial download under some other
        // name would be noticed too.
        EXPECT_TRUE(QDir(QString::fromStdString(temp_)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // A catalogue of just the limit is read; one byte more is refused.
    QByteArray full = catalogue;
    // The count announces one entry, so the zero bytes behind it are not read as further entries
    // and do not count as damage.
    full.append(QByteArray(MaxCatalogueBytes - full.size(), '\0'));
    server_.Set("_updates.dat", {200, full, -1});
    Update.UpdateBaseUrl = server_.BaseUrl();
    EXPECT_TRUE(CheckForUpdates());
    full.append('\0');
    server_.Set("_updates.dat", {200, full, -1});
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(local)));
}

TEST_F(DownloadTest, TheSetupStopsAtTheSizeTheCatalogueGave) {
    const std::string local = temp_ + "/setup.exe";
    Update.UpdateSetupSize = 10000;
    for (const bool announced : {false, true}) {
        SCOPED_TRACE(announced ? "length announced" : "no length announced");
        // The body alone has exactly the expected 10,000 bytes. The download must therefore fail
        // because more follows, not because the size was never reached.
        LocalHttpServer::Response r{200, QByteArray(10000, 's'), -1};
        r.StreamedBytes = 600LL * 1024 * 1024;
        r.AnnounceLength = announced;
        server_.Set("big.exe", r);
        // Both passes use the fixture's server, so the bytes sent are taken as a difference from
        // this starting value.
        const qint64 before = server_.Sent("big.exe");
        EXPECT_FALSE(DownloadFile(server_.BaseUrl() + "big.exe", local, true));
        EXPECT_FALSE(FileExists(local));
        EXPECT_LT(server_.Sent("big.exe") - before, 16 * 1024 * 1024);
    }
    // Exactly the size arrives whole.
    server_.Set("setup.exe", {200, QByteArray(10000, 's'), -1});
    EXPECT_TRUE(DownloadFile(server_.BaseUrl() + "setup.exe", local, true));
    EXPECT_EQ(testsupport::ReadAll(local).size(), 10000u);
}

TEST_F(DownloadTest, ATricklingServerIsCutOffAtTheDeadline) {
    // One byte every 50 ms never lets the idle timeout run out: 100 bytes
    // would take 5 s, a deadline of 0.7 s ends the download first.
    const std::string local = temp_ + "/setup.exe";
    LocalHttpServer::Response slow{200, QByteArray(100, 's'), -1};
    slow.TrickleMs = 50;
    server_.Set("slow.exe", slow);
    // At 50 ms a byte, 700 ms leaves time for roughly 14 of the 100 bytes.
    EXPECT_FALSE(DownloadFile(server_.BaseUrl() + "slow.exe", local, false, MaxSetupBytes, 700));
    EXPECT_FALSE(FileExists(local));
    // Some bytes must have left the server, which shows that the deadline ended a running transfer
    // and not a failed connection.
    EXPECT_GT(server_.Sent("slow.exe"), 0);
    EXPECT_LT(server_.Sent("slow.exe"), 100);

    // The catalogue has a deadline of its own; a good one that trickles is not waited for.
    LocalHttpServer::Response catalogue{
        200, QByteArray::fromStdString(Catalogue({{10, 10501, SizeBytes(1) + DigestA, "n", ""}})), -1};
    catalogue.TrickleMs = 50;
    server_.Set("_updates.dat", catalogue);
    Update.CatalogueDeadlineMs = 700;
    EXPECT_FALSE(CheckForUpdates());
    EXPECT_LT(server_.Sent("_updates.dat"), catalogue.Body.size());
    EXPECT_FALSE(FileExists(temp_ + "/_updates.dat"));

    // A slow download that ends before its deadline is whole.
    LocalHttpServer::Response shortSlow{200, "abcde", -1};
    shortSlow.TrickleMs = 50;
    server_.Set("short.exe", shortSlow);
    // Five bytes at 50 ms take about a quarter of a second, far below the 20 s allowed.
    EXPECT_TRUE(DownloadFile(server_.BaseUrl() + "short.exe", local, false, MaxSetupBytes, 20000));
    EXPECT_EQ(testsupport::ReadAll(local), "abcde");
}

// The downloaded catalogue has to be gone whatever the check found: an offer, nothing newer, or
// damage. The damaged case keeps 9 bytes and so ends in the middle of the extra length, which
// occupies bytes 8 and 9.
TEST_F(DownloadTest, TheCatalogueDoesNotOutliveTheCheck) {
    const std::string local = temp_ + "/_updates.dat";
    const struct {
        const char* what;
        std::string bytes;
        bool found;
    } cases[] = {
        {"a newer version", Catalogue({{10, 10501, SizeBytes(1) + DigestA, "n", ""}}), true},
        {"nothing newer", Catalogue({{10, 10500, "", "", ""}}), false},
        {"a damaged catalogue", Catalogue({{10, 10501, SizeBytes(1) + DigestA, "n", ""}}).substr(0, 9), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_.Set("_updates.dat", {200, QByteArray::fromStdString(c.bytes), -1});
        EXPECT_EQ(CheckForUpdates(), c.found);
        // The loop variable refers into the array, so the pointer difference is the case's index.
        // The server's hits add up over the cases, and one more per case shows that each check
        // fetched the catalogue exactly once.
        EXPECT_EQ(server_.Hits("_updates.dat"), static_cast<int>(&c - cases) + 1);
        EXPECT_FALSE(FileExists(local));
    }
}
