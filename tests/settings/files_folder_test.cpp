// Where the program keeps its files when it is started from another folder
// (a shortcut or launcher whose start folder is not the program's).
#include "settings/files_folder.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_directory.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

enum class Holds { Nothing, Config, Model, OtherFiles };

// Each stream is a temporary that closes at the end of its statement, so the file is complete on
// disk before the folder is examined. The model folder is left empty: its presence alone has to
// count.
void fill(const fs::path& folder, Holds holds) {
    fs::create_directories(folder);
    switch (holds) {
        case Holds::Nothing:
            break;
        case Holds::Config:
            std::ofstream(folder / "last_config.json") << "{}";
            break;
        case Holds::Model:
            fs::create_directories(folder / "model");
            break;
        case Holds::OtherFiles:
            std::ofstream(folder / "notes.txt") << "x";
            // Shares its beginning with the settings file's name, so a check by prefix instead of
            // by exact name would wrongly take this folder as ours.
            fs::create_directories(folder / "last_config.json.d");  // a folder, not the file
            break;
    }
}

TEST(FilesFolder, TheProgramsFolderOnlyWhenTheWorkingFolderHasNothingOfOursAndItHas) {
    struct Case {
        const char* name;
        Holds working;
        Holds program;
        FilesFolder expected;
    };
    // The working folder wins whenever it holds settings or templates, even if the program's
    // folder has them too. The program's folder is chosen in just two rows, where it has something
    // of ours and the working folder has nothing or only unrelated files.
    const std::vector<Case> cases = {
        {"both empty: a first start stays where it was started", Holds::Nothing, Holds::Nothing,
         FilesFolder::Working},
        {"the working folder has the settings", Holds::Config, Holds::Config, FilesFolder::Working},
        {"the working folder has templates", Holds::Model, Holds::Config, FilesFolder::Working},
        {"started elsewhere, settings beside the program", Holds::Nothing, Holds::Config,
         FilesFolder::Program},
        {"started elsewhere, templates beside the program", Holds::OtherFiles, Holds::Model,
         FilesFolder::Program},
        {"other files beside the program are not ours", Holds::Nothing, Holds::OtherFiles,
         FilesFolder::Working},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::ScratchDirectory scratch("files_folder");
        // Both names are non-ASCII, so the choice is also tried on paths that need more than plain
        // ASCII handling.
        const fs::path working = scratch.path() / "启动文件夹";
        const fs::path program = scratch.path() / "程序";
        fill(working, c.working);
        fill(program, c.program);
        EXPECT_EQ(choose_files_folder(working, program), c.expected);
    }
}

TEST(FilesFolder, StartedInTheProgramsOwnFolderOrWithoutOneStaysThere) {
    const test_support::ScratchDirectory scratch("files_folder");
    fill(scratch.path(), Holds::Config);
    // The same folder spelled in two ways, with settings in it: the answer stays Working.
    EXPECT_EQ(choose_files_folder(scratch.path(), scratch.path() / "."), FilesFolder::Working);
    // Neither a working folder that does not exist nor an empty program path may throw or change
    // the answer.
    EXPECT_EQ(choose_files_folder(scratch.path() / "missing", fs::path()), FilesFolder::Working);
}

}  // namespace
}  // namespace settings
