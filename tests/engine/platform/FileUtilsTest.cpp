// [Engine][Files] search-path look-up, whole-file reads, the writable directory, atomic writes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "support/ScratchDirectory.h"

using namespace engine;
using bq::test::directoryEntries;
using bq::test::readTextFile;
using bq::test::writeTextFile;

namespace {

// The tests exercise file look-up, reading and writing on real files under a scratch directory,
// which the base fixture supplies together with `files`. The look-up tests lay out a small
// resource tree, set search paths, and compare the full path that comes back; several then change
// the disk or the settings to see which answers are kept. The atomic-write tests start from one
// existing file and check three things after each attempt: the result, the target's content, and
// the directory's listing, where a leftover temporary would show. Writes that need lowered
// privileges or limits run in a forked child, so the test process keeps its own.
class EngineFileUtils : public bq::test::ScratchFixture {
protected:
    // The trailing slash lets the tests append names with a plain +, and it also matches the form
    // that getResourceRoot() returns.
    std::string resources() const { return scratch / "resources/"; }
};

// both.png exists in hd, sd and the root, so only the order of the look-up decides which one is
// found; the other names each exist in a single place.
TEST_F(EngineFileUtils, LooksUpSearchPathsInOrderThenTheRoot) {
    writeTextFile(resources() + "hd/both.png", "hd");
    writeTextFile(resources() + "sd/both.png", "sd");
    writeTextFile(resources() + "sd/sd-only.png", "sd");
    writeTextFile(resources() + "both.png", "root");
    writeTextFile(resources() + "root-only.png", "root");
    writeTextFile(resources() + "hd/fonts/title.fnt", "hd font");
    writeTextFile(scratch / "elsewhere/abs.txt", "abs");
    writeTextFile(scratch / "extra/extra.png", "extra");
    // A directory with a picture's name: a look-up that only asked whether the path exists would
    // accept it.
    std::filesystem::create_directories(resources() + "hd/folder.png");
    // The three entries arrive in different forms: relative without a slash, relative with one,
    // and absolute.
    files->setSearchPaths({"hd", "sd/", scratch / "extra"});
    files->addSearchPath("hd"); // already there: no second entry
    // Entries are kept with a trailing slash, and relative ones stay relative rather than being
    // joined to the root. Adding "hd" again is recognised as the stored "hd/", so the list still
    // has three entries.
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"hd/", "sd/", scratch / "extra/"}));

    struct Case {
        std::string name;
        std::string expected; // full path, empty when nowhere
    };
    // A relative name may itself contain folders: fonts/title.fnt is found as hd/ plus the whole
    // name. An absolute name is checked as it stands, so elsewhere/abs.txt is found although no
    // search path covers it.
    const Case cases[] = {
        {"both.png", resources() + "hd/both.png"},
        {"sd-only.png", resources() + "sd/sd-only.png"},
        {"root-only.png", resources() + "root-only.png"},
        {"fonts/title.fnt", resources() + "hd/fonts/title.fnt"},
        {"extra.png", scratch / "extra/extra.png"},
        {scratch / "elsewhere/abs.txt", scratch / "elsewhere/abs.txt"},
        {scratch / "elsewhere/none.txt", ""},
        {"missing.png", ""},
        {"folder.png", ""}, // a directory is not a file
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expected) << c.name;
        // The two calls must agree: a file exists exactly when its look-up gives a non-empty path.
        EXPECT_EQ(files->isFileExist(c.name), !c.expected.empty()) << c.name;
    }

    // Setting new paths must also drop remembered answers. both.png was just found in hd/, and
    // keeping that result would hide the copy in sd/.
    files->setSearchPaths({"sd"});
    EXPECT_EQ(files->fullPathForFilename("both.png"), resources() + "sd/both.png");
    // With no search paths left, the root itself is still searched.
    files->setSearchPaths({});
    EXPECT_EQ(files->fullPathForFilename("both.png"), resources() + "both.png");
}

// Found resources are remembered without asking the disk again; a resource that was missing is
// looked for again, and a purge or a new root forgets what was found.
TEST_F(EngineFileUtils, RemembersFoundResourcesUntilPurgedOrTheRootChanges) {
    writeTextFile(resources() + "hd/sheet.png", "hd");
    files->setSearchPaths({"hd"});
    ASSERT_EQ(files->fullPathForFilename("sheet.png"), resources() + "hd/sheet.png");
    // This miss comes before late.png is created, so the later look-up shows whether a failure was
    // remembered.
    EXPECT_EQ(files->fullPathForFilename("late.png"), "");

    // The file is removed behind the look-up's back and another of the same name is put in the
    // root. The old path coming back below, though nothing is there any more, proves that the disk
    // was not asked.
    std::filesystem::remove(resources() + "hd/sheet.png");
    writeTextFile(resources() + "sheet.png", "root");
    writeTextFile(resources() + "late.png", "late");
    EXPECT_EQ(files->fullPathForFilename("sheet.png"), resources() + "hd/sheet.png");
    EXPECT_EQ(files->fullPathForFilename("late.png"), resources() + "late.png");

    // After the purge the search runs afresh: hd/sheet.png is gone, so the copy in the root is
    // found.
    files->purgeCachedLookups();
    EXPECT_EQ(files->fullPathForFilename("sheet.png"), resources() + "sheet.png");

    writeTextFile(scratch / "other/sheet.png", "other");
    // The root is given without a trailing slash, yet the result is joined properly. The search
    // path "hd" is still set, but other/ has no hd folder, so the look-up falls through to the new
    // root itself.
    files->setResourceRoot(scratch / "other");
    EXPECT_EQ(files->fullPathForFilename("sheet.png"), scratch / "other/sheet.png");
}

// A root given relative to the working directory (--resources Resources) is made absolute: what
// it finds is a full path, and a found path handed on (a sheet's picture to the texture cache)
// is not taken for a name below the root a second time.
TEST_F(EngineFileUtils, RelativeRootFindsFullPathsThatResolveOnce) {
    // Four RGBA pixels, 2 by 2, at 4 bytes each: red, green, blue and white.
    const uint8_t pixels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::filesystem::create_directories(resources() + "hd");
    ASSERT_TRUE(Image::writePng(resources() + "hd/pic.png", pixels, 2, 2));
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // The working directory belongs to the whole process. Results are therefore collected in
    // locals and no check is made until it is restored, since a failed ASSERT would return early
    // and leave later tests in the scratch directory.
    ASSERT_EQ(::chdir(scratch.path().c_str()), 0);
    files->setResourceRoot("resources");
    files->setSearchPaths({"hd"});
    const std::string root = files->getResourceRoot();
    const std::string found = files->fullPathForFilename("pic.png");
    Texture2D* texture = TextureCache::getInstance()->addImage(found);
    // "." has to become the scratch directory itself with a slash, not a path with "./" in it.
    files->setResourceRoot(".");
    const std::string dot = files->getResourceRoot();
    ASSERT_EQ(::chdir(previous), 0);

    // Equal only if the relative root was made absolute when it was set, while the scratch
    // directory was current.
    EXPECT_EQ(root, resources());
    EXPECT_EQ(found, resources() + "hd/pic.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(dot, scratch / "");
    // The texture cache is shared beyond this test, so the picture loaded here is taken out again.
    TextureCache::getInstance()->removeAllTextures();
}

TEST_F(EngineFileUtils, ReadsWholeFilesByNameOrFullPath) {
    // The length is passed because the text begins with a zero byte: without it the string would
    // end there and be empty. Four escaped bytes plus "tail" make 8.
    const std::string binary("\x00\x01\xff\x00tail", 8);
    writeTextFile(resources() + "data/blob.bin", binary);
    writeTextFile(resources() + "empty.txt", "");
    files->addSearchPath("data");

    auto text = files->getStringFromFile("blob.bin");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, binary);
    auto bytes = files->getDataFromFile(resources() + "data/blob.bin");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
    // An empty file gives a present but empty string, which callers can tell apart from the absent
    // result for a missing file.
    EXPECT_EQ(files->getStringFromFile("empty.txt"), std::optional<std::string>(""));

    EXPECT_FALSE(files->getStringFromFile("missing.txt").has_value());
    EXPECT_FALSE(files->getDataFromFile("data").has_value()) << "a directory reads as nothing";
}

TEST_F(EngineFileUtils, PropertyListFilesGiveTheirRootOrNothing) {
    writeTextFile(resources() + "level.plist", "<plist><dict><key>moves</key><string>25</string></dict></plist>");
    writeTextFile(resources() + "list.plist", "<plist><array><integer>4</integer></array></plist>");
    writeTextFile(resources() + "broken.plist", "<plist><dict><key>moves</key><integer>2");

    // The number is stored as a <string>, so asInt() does the conversion from "25".
    ValueMap level = files->getValueMapFromFile("level.plist");
    EXPECT_EQ(valueForKey(level, "moves").asInt(), 25);
    EXPECT_EQ(files->getValueVectorFromFile("list.plist"), (ValueVector{Value(4)}));

    // Missing, malformed and wrongly rooted files all give the same empty container, so a caller
    // cannot tell them apart from an empty dict by the result alone.
    EXPECT_TRUE(files->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(files->getValueMapFromFile("broken.plist").empty());
    EXPECT_TRUE(files->getValueMapFromFile("list.plist").empty()) << "root is an array, not a dict";
    EXPECT_TRUE(files->getValueVectorFromFile("level.plist").empty());
}

TEST_F(EngineFileUtils, WritableDirectoryIsMadeOnDemandAndEndsWithSlash) {
    const std::string wanted = scratch / "deep/er/save";
    files->setWritablePath(wanted);
    // Setting the path touches nothing on disk; the directory, with its missing parents, appears
    // when getWritablePath() is called.
    EXPECT_FALSE(std::filesystem::exists(wanted));
    EXPECT_EQ(files->getWritablePath(), wanted + "/");
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    files->setWritablePath(wanted + "/");
    EXPECT_EQ(files->getWritablePath(), wanted + "/");

    // A relative directory is fixed against the current one when it is set.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    files->setWritablePath("relative/data");
    // The old working directory is back before getWritablePath() creates anything. If the path
    // were resolved only at that point, the directory would be made in the wrong place.
    std::filesystem::current_path(previous);
    const std::string relative = files->getWritablePath();
    EXPECT_EQ(relative.front(), '/');
    EXPECT_EQ(relative.back(), '/');
    // Compares the directories themselves rather than their spelling, so a symbolic link in the
    // scratch path does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(relative, scratch / "relative/data")) << relative;
}

// --- atomic writes -----------------------------------------------------------------------------

class EngineAtomicWrite : public bq::test::ScratchFixture {
protected:
    void SetUp() override {
        ScratchFixture::SetUp();
        // The target gets a subdirectory of its own, so a listing shows just what the writes left
        // there.
        directory = scratch / "save/";
        target = directory + "userdata.dat";
        writeTextFile(target, "old progress");
    }
    std::string directory;
    std::string target;
};

TEST_F(EngineAtomicWrite, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    // With and without the flush to disk (throwaway data directories skip it), the same files.
    for (bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "flushed to disk" : "not flushed");
        FileUtils::setFlushToDisk(flush);
        const std::string payload(100000, flush ? 'x' : 'y');
        ASSERT_TRUE(FileUtils::writeStringToFileAtomically(target, payload));
        EXPECT_EQ(readTextFile(target), payload);
        // Three bytes over 100000: writing in place without truncating would leave the tail of the
        // longer content behind.
        ASSERT_TRUE(FileUtils::writeStringToFileAtomically(target, "new"));
        EXPECT_EQ(readTextFile(target), "new");
        // The mode when the caller passes none; the next write asks for 0600 and must get exactly
        // that.
        EXPECT_EQ(bq::test::fileMode(target), 0644u);

        ASSERT_TRUE(FileUtils::writeFileAtomically(directory + "secret", "s", 1, 0600));
        EXPECT_EQ(bq::test::fileMode(directory + "secret"), 0600u);
        // A null pointer is accepted with length 0 and produces an empty file.
        ASSERT_TRUE(FileUtils::writeFileAtomically(directory + "nothing", nullptr, 0));
        EXPECT_EQ(readTextFile(directory + "nothing"), "");

        EXPECT_EQ(directoryEntries(directory), (std::set<std::string>{"userdata.dat", "secret", "nothing"}));
    }
    // The setting is static, so the false from the second pass would otherwise carry over into
    // later tests.
    FileUtils::setFlushToDisk(true);
}

TEST_F(EngineAtomicWrite, TemporariesOfAKilledWriteAreRemovedAndNothingElse) {
    // Only the first two names have the full form: a dot, the target's name, ".tmp-" and six
    // characters. Each of the others breaks it in one way: no leading dot, eight characters after
    // the dash, or another file's name.
    for (const char* name : {".userdata.dat.tmp-a1B2c3", ".userdata.dat.tmp-zzzzzz", "userdata.dat.tmp-a1B2c3",
                             ".userdata.dat.tmp-toolong1", ".settings.plist.tmp-a1B2c3"})
        writeTextFile(directory + name, "half");
    // The result is the number of files removed.
    EXPECT_EQ(FileUtils::removeAbandonedTemporaries(target), 2);
    EXPECT_EQ(directoryEntries(directory),
              (std::set<std::string>{"userdata.dat", "userdata.dat.tmp-a1B2c3", ".userdata.dat.tmp-toolong1",
                                     ".settings.plist.tmp-a1B2c3"}));
    EXPECT_EQ(readTextFile(target), "old progress");
}

// Runs `write` in a child process after `prepare` (which may lower privileges or limits there
// without touching this process); returns what the write returned.
bool writeInChild(const std::function<void()>& prepare, const std::function<bool()>& write) {
    pid_t child = ::fork();
    if (child == 0) {
        // The exit status carries the answer: 1 for true, 0 for false, and anything higher for a
        // failed preparation. _exit ends the child at once, so it neither runs the rest of the
        // test program nor flushes output buffers copied from the parent.
        prepare();
        ::_exit(write() ? 1 : 0);
    }
    int status = 0;
    // A child killed by a signal fails WIFEXITED, and one that gave up in `prepare` with status 3
    // fails the last test. Neither may be mistaken for a write that returned false.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        ADD_FAILURE() << "the child could not prepare or did not run to the end";
        return true;
    }
    return WEXITSTATUS(status) == 1;
}

TEST_F(EngineAtomicWrite, WriteThatCannotCompleteKeepsTheOldFile) {
    // 65536 bytes, well above the 4096-byte limit set below, so that write starts and then fails
    // midway.
    const std::string payload(64 * 1024, 'n');
    auto write = [&] { return FileUtils::writeStringToFileAtomically(target, payload); };

    struct Case {
        const char* what;
        mode_t directoryMode;
        std::function<void()> prepare;
    };
    // One case fails before a temporary can be created, the other after part of the data is
    // written. When giving up root, the group goes first, because a process that is no longer root
    // may not change it.
    const Case cases[] = {
        {"directory not writable", 0555,
         [] {
             // Root ignores permission bits, so give up root first.
             if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
         }},
        {"disk full part-way", 0755,
         [] {
             // By default this signal kills the process when a file grows past its limit. Ignored,
             // it lets the write call return an error, which the function under test can then
             // handle.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    // The scratch tree must be traversable by the unprivileged child.
    ::chmod(scratch.path().c_str(), 0755);
    // The mode is set anew for each case, so the second has a writable directory again and only
    // the size limit can stop it.
    for (const Case& c : cases) {
        ::chmod(directory.c_str(), c.directoryMode);
        EXPECT_FALSE(writeInChild(c.prepare, write)) << c.what;
        EXPECT_EQ(readTextFile(target), "old progress") << c.what;
        EXPECT_EQ(directoryEntries(directory), std::set<std::string>{"userdata.dat"}) << c.what << ": temporary left";
    }
}

TEST_F(EngineAtomicWrite, TargetThatCannotBeReplacedFailsCleanly) {
    // A file cannot take the place of a directory, so the write must fail, leave the directory's
    // content alone and clear away its own temporary.
    writeTextFile(directory + "taken/keep.txt", "a directory with a file in it");
    EXPECT_FALSE(FileUtils::writeStringToFileAtomically(directory + "taken", "x"));
    EXPECT_EQ(readTextFile(directory + "taken/keep.txt"), "a directory with a file in it");
    EXPECT_EQ(directoryEntries(directory), (std::set<std::string>{"taken", "userdata.dat"}));

    // Missing parent directories are not created by the write; it just fails.
    EXPECT_FALSE(FileUtils::writeStringToFileAtomically(scratch / "no/such/dir/file", "x"));
    EXPECT_FALSE(FileUtils::writeStringToFileAtomically(directory, "x")) << "a path ending in '/' names no file";
    EXPECT_FALSE(FileUtils::writeStringToFileAtomically("", "x"));
}

} // namespace
