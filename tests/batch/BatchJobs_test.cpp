// quarnel harvesting several folders at once: everything it writes and prints is what it
// writes and prints one folder after another.
#include "tests/batch/BatchJobs.h"

namespace {

using batch_jobs::BatchJobs;
using testing_support::ProgramResult;

TEST_F(BatchJobs, EightAtOnceWriteAndPrintWhatOneAtATimeDo) {
  const ProgramResult one = Quarnel({"--source", project + "/Src", "--include-ui", "--jobs", "1"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  const auto fragmentsOne = ProjectFiles();
  ASSERT_EQ(fragmentsOne.size(), 11u);  // the project and ten fragments
  for (int round = 0; round < 3; ++round) {
    const ProgramResult eight = Quarnel({"--source", project + "/Src", "--include-ui", "--jobs", "8"});
    ASSERT_EQ(eight.exitCode, 0) << eight.err;
    EXPECT_EQ(eight.out, one.out);
    EXPECT_EQ(eight.err, one.err);
    const auto fragmentsEight = ProjectFiles();
    EXPECT_EQ(Masked(fragmentsEight), Masked(fragmentsOne));
    EXPECT_NE(fragmentsEight.at("fragment_Folder9.wxs"), fragmentsOne.at("fragment_Folder9.wxs"));  // fresh GUIDs
  }
}

TEST_F(BatchJobs, JobsMustBeAPositiveNumber) {
  for (const char* jobs : {"0", "-1", "x", "2x", "", "100000"}) {
    const ProgramResult result = Quarnel({"--source", project + "/Src", "--jobs", jobs});
    EXPECT_EQ(result.exitCode, 2) << jobs;
    EXPECT_NE(result.err.find("--jobs"), std::string::npos) << result.err;
  }
}

}  // namespace
