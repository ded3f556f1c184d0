// quarnel harvesting several folders at once: a failure anywhere changes no file and is
// reported as a run of one folder after another reports it (POSIX: shell scripts stand in
// for the harvester).
#include "tests/batch/BatchJobs.h"

namespace {

using batch_jobs::BatchJobs;
using testing_support::ProgramResult;
using testing_support::WriteFile;

// Scripts stand in for the harvester: each folder named in a case fails as the case says,
// the others print a valid fragment after a while, so that failures come while they run.
TEST_F(BatchJobs, FailureAnywhereChangesNoFileAndIsReportedAsOneAtATimeReportsIt) {
  WriteFile(project + "/fragment_Folder0.wxs", "fragment of an earlier run");
  WriteFile(project + "/fragment_Program Files.wxs", "another one");
  const std::string valid =
      "sleep 0.3; echo '<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">'; echo '</Wix>'\n";
  struct Case {
    const char* name;
    std::string script;  // the cases of the folder's name, before the valid fragment
    std::vector<std::string> folders;
    int exitCode;
    std::string errStart;
  } cases[] = {
      {"LastFailsAtOnce",
       "case \"$1\" in *Folder9) echo 'broken'; exit 3;; esac\n",
       {},
       5,
       "quarnel: the harvest of \"" + project + "/Src/Folder9\" failed: the harvester ended with exit code 3"},
      {"LaterFailsFirst",
       "case \"$1\" in *Folder7) exit 4;; *Folder2) sleep 0.5; echo 'tallow: bad arguments'; exit 0;; esac\n",
       {},
       5,
       "quarnel: the harvest of \"" + project + "/Src/Folder2\" failed: the harvester printed no <Wix> element"},
      {"KilledWhileOthersRun",
       "case \"$1\" in *Program*) kill -KILL $$;; esac\n",
       {},
       5,
       "quarnel: the harvest of \"" + project + "/Src/Program Files\" failed: the harvester ended with signal 9"},
      {"FailureBeforeAClash",
       "case \"$1\" in *Folder1) sleep 0.5; exit 2;; esac\n",
       {"--folder", project + "/Src/Folder0", "--folder", project + "/Src/Folder1", "--folder",
        project + "/Src/Folder4", "--folder", project + "/Src/Folder0"},
       5,
       "quarnel: the harvest of \"" + project + "/Src/Folder1\" failed: the harvester ended with exit code 2"},
      {"ClashAfterFolders",
       "",
       {"--folder", project + "/Src/Folder0", "--folder", project + "/Src/Folder4", "--folder",
        project + "/Src/Folder0"},
       7,
       "quarnel: The folders \"" + project + "/Src/Folder0\" and \"" + project + "/Src/Folder0\""},
  };
  for (const Case& c : cases) {
    WriteFile(project + "/pick.sh", c.script + valid);
    const auto before = ProjectFiles();
    std::vector<std::string> args = c.folders;
    if (args.empty()) args = {"--source", project + "/Src"};
    args.insert(args.end(), {"--template", "sh " + project + "/pick.sh \"[each_above_path]\""});
    std::vector<std::string> oneArgs = args, eightArgs = args;
    oneArgs.insert(oneArgs.end(), {"--jobs", "1"});
    eightArgs.insert(eightArgs.end(), {"--jobs", "8"});
    const ProgramResult eight = Quarnel(eightArgs);
    EXPECT_EQ(eight.exitCode, c.exitCode) << c.name << ": " << eight.err;
    EXPECT_TRUE(eight.err.starts_with(c.errStart)) << c.name << ": " << eight.err;
    EXPECT_EQ(eight.out, "") << c.name;
    EXPECT_EQ(ProjectFiles(), before) << c.name;
    const ProgramResult one = Quarnel(oneArgs);
    EXPECT_EQ(one.exitCode, eight.exitCode) << c.name;
    EXPECT_EQ(one.err, eight.err) << c.name;
    EXPECT_EQ(ProjectFiles(), before) << c.name;
  }
}

}  // namespace
