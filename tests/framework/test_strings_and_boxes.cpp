/*
 * Checks the string table's lookup and argument filling, then message boxes that run without a
 * screen and take their answers from a script file named by TAVORO_TEST_ANSWERS. AnswerFile writes
 * such a script, points the variable at it and resets TestAnswers, and its destructor undoes all
 * three. Each box takes the next answer under its own key and writes "answer <key> <value>" to
 * stderr. Once a key's answers run out, or the script can't be read, a box gets its cancel answer.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/test_answers.h"
#include "resources/resource.h"

using namespace framework;

namespace {

// An answer script in a temporary file, named by TAVORO_TEST_ANSWERS while the object lives.
class AnswerFile {
 public:
  explicit AnswerFile(const std::string& lines) {
    char path[] = "/tmp/tavoro-answers-XXXXXX";
    // mkstemp fills in the X's and creates the file; its descriptor is closed at once because the
    // stream below reopens the file by its path.
    int fd = mkstemp(path);
    close(fd);
    m_path = path;
    std::ofstream(m_path) << lines;
    setenv("TAVORO_TEST_ANSWERS", m_path.c_str(), 1);
    // Reset comes after setenv so that TestAnswers takes up this file's script.
    TestAnswers::Reset();
  }
  ~AnswerFile() {
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
    std::remove(m_path.c_str());
  }

 private:
  std::string m_path;
};

}  // namespace

TEST(StringTable, StringsAreFoundByIdAndFormattedWithArguments) {
  std::string text;
  ASSERT_TRUE(LoadString(IDS_PLAYER_TITLE, text));
  EXPECT_EQ(text, "Tavoro Player");
  // Id 2 names no string, so the call fails and leaves text empty; FormatString likewise gives "".
  EXPECT_FALSE(LoadString(2, text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(FormatString(IDS_FILE_NOT_FOUND, "/music/a.vqt"), "The file /music/a.vqt cannot be found. ");
  // %1 and %2 take the arguments wherever they stand; a % followed by no number, as in "100%",
  // stays as written, and so does %3, which has no argument.
  EXPECT_EQ(ReplaceArguments("%2 before %1, 100% and %3", "one", "two"), "two before one, 100% and %3");
  EXPECT_EQ(FormatString(2, "x"), "");
}

TEST(MessageBoxes, HeadlessBoxesTakeTheirAnswersInOrderAndReportThem) {
  // The two box:3051 lines give 6 and 7 (IDYES, IDNO) in that order; the carriage return of the
  // CRLF line is dropped and the blank line is passed over.
  AnswerFile answers(
      "box:3051 6\n"
      "open /tmp/some folder/track one.qv1\n"
      "box:3051 7\r\n"
      "\n"
      "box:0 1\n"
      "dlg:300 1076\n");
  ASSERT_TRUE(TestAnswers::Active());
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxFormatted(IDS_FILE_NOT_FOUND, MB_YESNO | MB_ICONQUESTION, "a.vqt"), IDYES);
  EXPECT_EQ(MessageBoxFormatted(IDS_FILE_NOT_FOUND, MB_YESNO, "a.vqt"), IDNO);
  // None left: cancelled, which for a Yes/No box is No.
  EXPECT_EQ(AfxMessageBox(IDS_FILE_NOT_FOUND, MB_YESNO), IDNO);
  // A box built from plain text reports its key as box:0 and takes that key's one answer, 1
  // (IDOK); the next such box has none left and takes IDCANCEL, reported as 2.
  EXPECT_EQ(AfxMessageBox("A text of no string", MB_OKCANCEL), IDOK);
  EXPECT_EQ(AfxMessageBox("A text of no string", MB_OKCANCEL), IDCANCEL);
  // With no type given, the box is an OK box, whose cancel answer is IDOK.
  EXPECT_EQ(AfxMessageBox(IDS_TEMP_PATH_TOO_LONG), IDOK);
  std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reported,
            "answer box:3051 6\n"
            "answer box:3051 7\n"
            "answer box:3051 7\n"
            "answer box:0 1\n"
            "answer box:0 2\n"
            "answer box:1371 1\n");
  // Other keys keep their own order; an answer runs to the end of its line.
  EXPECT_EQ(TestAnswers::Take("open"), "/tmp/some folder/track one.qv1");
  EXPECT_EQ(TestAnswers::Take("dlg:300"), "1076");
  EXPECT_EQ(TestAnswers::Take("dlg:300"), std::nullopt);
}

TEST(MessageBoxes, CancelAnswerIsTheBoxsWayOut) {
  struct Case {
    uint32_t type;
    int answer;
  };
  const Case cases[] = {{MB_OK, IDOK},         {MB_OKCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
                        {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO | MB_ICONSTOP, IDNO}, {MB_RETRYCANCEL, IDCANCEL}};
  for (const Case& c : cases) EXPECT_EQ(CancelAnswer(c.type), c.answer) << c.type;
}

TEST(MessageBoxes, AnUnreadableAnswerFileCancelsEveryQuestion) {
  setenv("TAVORO_TEST_ANSWERS", "/nonexistent/answers.txt", 1);
  TestAnswers::Reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(AfxMessageBox(IDS_FILE_NOT_FOUND, MB_OKCANCEL), IDCANCEL);
  std::string reported = testing::internal::GetCapturedStderr();
  // A script that can't be read counts as one with no answers, so the OK/Cancel box reports its
  // cancel answer, 2.
  EXPECT_NE(reported.find("answer box:3051 2\n"), std::string::npos);
  unsetenv("TAVORO_TEST_ANSWERS");
  TestAnswers::Reset();
}
