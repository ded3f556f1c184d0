// The main window offscreen: its designed layout, the first start and a start with stored
// values, the validation colours against real files and folders, the close and the next
// start, the menu, the splitter and the tab order.
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QStatusBar>
#include <QWindow>

#include <filesystem>
#include <cctype>
#include <map>
#include <optional>
#include <regex>

#include "platform/RegistryStore.h"
#include "support/ApplicationWorkUnit.h"
#include "tests/app/WindowTest.h"
#include "toolkit/qt/QtDialogs.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
using window_test::ScopedEnv;
using window_test::WindowTest;

// The window keeps its placement directly under this key and its fields and ticks in the subkey
// "Setting". Store writes to both places, and the tests that read values back open the same two
// paths.
constexpr const char* FormKey = "SOFTWARE\\Zirvane\\app_tests\\QuarnelForm";
// The command expected after a start whatever was typed or stored before, so several tests compare
// against it after restoring other fields.
const std::string DefaultTemplate = "tallow.exe -nologo -d \"[each_above_path]\" > [each_above_name.wxs]";

// Adds prepared registry contents to the shared window fixture. A test that needs an earlier
// session calls Store before Start, because the stored values show in the window from its start.
class MainWindowTest : public WindowTest {
 protected:
  // Stores values as an earlier session would have.
  void Store(const std::vector<std::pair<std::string, std::string>>& settings, int x = 40, int y = 30, int width = 620,
             int height = 640) {
    // One registry object serves both keys in turn, so the order counts: the four placement
    // numbers must be written before the second OpenKey moves it to "Setting". A name missing from
    // the settings is not touched, and a later call overwrites just the names it lists.
    platform::RegistryStore registry;
    registry.OpenKey(FormKey, true);
    registry.WriteInteger("y", y);
    registry.WriteInteger("x", x);
    registry.WriteInteger("Height", height);
    registry.WriteInteger("Width", width);
    registry.OpenKey(std::string(FormKey) + "\\Setting", true);
    for (const auto& [name, value] : settings) registry.WriteString(name, value);
  }
};

TEST_F(MainWindowTest, FirstStartShowsTheDesignedWindowWithTheDefaults) {
  TQuarnelForm& w = Start();
  EXPECT_EQ(w.Caption(), "Quarnel for WiX");
  EXPECT_EQ(w.Name(), "QuarnelForm");
  // Rect takes edges, not sizes: the designed width 593 and height 599 are added to the corner
  // 131, 101, giving a right edge of 724 and a bottom of 700.
  EXPECT_EQ(w.BoundsRect(), Rect(131, 101, 131 + 593, 101 + 599));
  EXPECT_EQ(w.Position(), poDesigned);
  EXPECT_EQ(w.EditWXSPathFile->Text(), "c:\\Company\\Wix\\ProductInstall.wxs");
  EXPECT_EQ(w.EditRipBasePath->Text(), "c:\\Company\\Wix\\SourceDir");
  EXPECT_EQ(w.EditFreqPrepend->Text(), "fragment_");
  EXPECT_EQ(w.EditTallow->Text(), DefaultTemplate);
  EXPECT_EQ(w.Edit1->Text(), "path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset");
  EXPECT_FALSE(w.UICheckBox->Checked());
  EXPECT_EQ(w.DirPath->Lines().Count(), 0);
  EXPECT_EQ(w.MemoTallow->Lines().Count(), 0);
  // The list belongs to no control but is reached through a global pointer, so it is checked for
  // null before the next line goes through it.
  ASSERT_NE(ComponentRefs, nullptr);
  EXPECT_TRUE(ComponentRefs->empty());

  // The defaults name nothing here: the project file and the folder are marked.
  EXPECT_EQ(w.EditWXSPathFile->Color(), InvalidOrange);
  EXPECT_EQ(w.EditRipBasePath->Color(), InvalidYellow);
  EXPECT_EQ(w.EditFreqPrepend->Color(), ValidColour);
  // The command and the path line take no part in the validation colours, so they are compared
  // with plain system colours.
  EXPECT_EQ(w.EditTallow->Color(), clWindow);
  EXPECT_EQ(w.Edit1->Color(), clBtnFace);

  // The scheme's colours.
  EXPECT_EQ(w.Color(), SchemeColour);
  for (TControl* panel : {w.PanelHolder, w.PanelTopSettings, w.PanelTallowList, w.PanelProgress})
    EXPECT_EQ(panel->Color(), SchemeColour) << panel->Name();
  EXPECT_EQ(w.UICheckBox->Color(), SchemeColour);
  EXPECT_EQ(w.Splitter1->Color(), SplitterColour);
  EXPECT_EQ(w.StatusBar1->Color(), SchemeColour);
}

TEST_F(MainWindowTest, WindowRegionsStackFromTopToBottom) {
  TQuarnelForm& w = Start();
  // The outer regions are measured from the top of the aligned area, not from zero. The holder
  // takes 433 pixels, the splitter the next 8 up to 441, the status bar the last 19 at the bottom,
  // and the progress panel whatever lies between.
  const TRect area = w.AlignArea();
  EXPECT_EQ(w.PanelHolder->BoundsRect(), Rect(0, area.Top, area.Right, area.Top + 433));
  EXPECT_EQ(w.Splitter1->BoundsRect(), Rect(0, area.Top + 433, area.Right, area.Top + 441));
  EXPECT_EQ(w.StatusBar1->BoundsRect(), Rect(0, area.Bottom - 19, area.Right, area.Bottom));
  EXPECT_EQ(w.PanelProgress->BoundsRect(), Rect(0, area.Top + 441, area.Right, area.Bottom - 19));
  // The two inner panels are measured in the holder's own coordinates, so the area's top is not
  // added here. The upper one keeps 209 pixels and the lower one fills the remaining 433 - 209 =
  // 224.
  EXPECT_EQ(w.PanelTopSettings->BoundsRect(), Rect(0, 0, area.Right, 209));
  EXPECT_EQ(w.PanelTallowList->BoundsRect(), Rect(0, 209, area.Right, 433));
  EXPECT_EQ(QtWidgetOf(w.Splitter1)->cursor().shape(), Qt::SplitVCursor);
  EXPECT_TRUE(QtFaceOf(w.StatusBar1)->findChildren<QWidget*>().size() > 0);  // the size grip
  EXPECT_TRUE(static_cast<QStatusBar*>(QtFaceOf(w.StatusBar1))->currentMessage().isEmpty());
}

// Each control at its designed place relative to its panel's designed size; anchored
// edges keep their distances when the panel has its size at run time and after a resize.
TEST_F(MainWindowTest, ControlsKeepTheirDesignedPlacesAndAnchoredDistances) {
  TQuarnelForm& w = Start();
  // One control's rectangle inside its panel as designed, with the anchors it must carry. The
  // rectangle is only a starting point: the check moves or stretches it to fit the panel's present
  // size.
  struct Designed {
    TControl* control;
    int left, top, width, height;
    TAnchors anchors;
  };
  const TAnchors ltr = akLeft | akTop | akRight, all = ltr | akBottom;
  // Label4 gives its own width and height, so only its place is tested, not its text-dependent
  // size. Its anchors hold it to the left and bottom edges.
  const std::vector<std::pair<TControl*, std::vector<Designed>>> panels = {
      {w.PanelTopSettings,
       {{w.EditWXSPathFile, 8, 24, 549, 21, ltr},
        {w.EditRipBasePath, 8, 80, 549, 21, ltr},
        {w.EditFreqPrepend, 8, 120, 549, 21, ltr},
        {w.Edit1, 8, 176, 441, 21, ltr},
        {w.ButtonLoadBasePathsToFragment, 455, 175, 103, 25, akTop | akRight}}},
      {w.PanelTallowList,
       {{w.DirPath, 8, 24, 503, 129, all},
        {w.EditTallow, 8, 176, 281, 21, akLeft | akRight | akBottom},
        {w.UICheckBox, 304, 179, 97, 17, akRight | akBottom},
        {w.ButtonTallow, 408, 174, 103, 25, akRight | akBottom},
        {w.Label4, 8, 160, w.Label4->Width(), w.Label4->Height(), akLeft | akBottom}}},
      {w.PanelProgress, {{w.MemoTallow, 8, 24, 495, 161, all}}},
  };
  // The panel sizes the designed rectangles refer to, which differ from the sizes at run time.
  // Anchored distances come from these: DirPath ends 521 - (8 + 503) = 10 pixels from the right
  // and 209 - (24 + 129) = 56 from the bottom.
  const std::map<TControl*, std::pair<int, int>> designedSize = {
      {w.PanelTopSettings, {568, 209}}, {w.PanelTallowList, {521, 209}}, {w.PanelProgress, {513, 201}}};

  // Works out the expected rectangles afresh from each panel's current size, so the same check
  // serves before and after the resize. For DirPath in the panel's shown height of 224, the
  // expected height is 224 - 56 - 24 = 144.
  auto check = [&](const char* when) {
    for (const auto& [panel, controls] : panels) {
      const auto [dw, dh] = designedSize.at(panel);
      for (const Designed& d : controls) {
        EXPECT_EQ(d.control->Anchors(), d.anchors) << d.control->Name();
        int left = d.left, top = d.top, width = d.width, height = d.height;
        const int right = dw - (d.left + d.width), bottom = dh - (d.top + d.height);
        // A control anchored on both sides stretches; one anchored only on the right keeps its
        // width and moves. Without akRight the designed left and width stand unchanged.
        if (d.anchors & akRight) {
          if (d.anchors & akLeft)
            width = panel->Width() - right - left;
          else
            left = panel->Width() - right - width;
        }
        // The same rule downwards. ButtonTallow is anchored to the bottom but not the top, with
        // 209 - (174 + 25) = 10 pixels below it, so in a panel 224 high its top is expected at 224
        // - 10 - 25 = 189.
        if (d.anchors & akBottom) {
          if (d.anchors & akTop)
            height = panel->Height() - bottom - top;
          else
            top = panel->Height() - bottom - height;
        }
        EXPECT_EQ(d.control->BoundsRect(), Rect(left, top, left + width, top + height))
            << d.control->Name() << " " << when;
      }
    }
  };
  check("as shown");
  w.SetBounds(w.Left(), w.Top(), 760, 700);
  check("after a resize");
  for (TLabel* label : {w.Label2, w.Label3, w.Label8, w.Label9, w.Label7, w.Label6, w.Label1, w.Label5})
    EXPECT_EQ(label->Left(), 8) << label->Name();
  EXPECT_EQ(w.Label2->Top(), 8);
  EXPECT_EQ(w.Label6->Top(), 160);
}

TEST_F(MainWindowTest, TextsAndHintsAreThoseOfTheDesign) {
  TQuarnelForm& w = Start();
  const std::vector<std::pair<TControl*, std::string>> captions = {
      {w.Label2, "Location of WXS project file "},
      {w.Label3, "Directory Quarnel from base path (should start with the above location and be the source)"},
      {w.Label8, "Note: Only first level directories will be collected.  These can then be Fragments"},
      {w.Label9, "Please select an optional prefix identifier for the Fragment WXS files to set them apart."},
      {w.Label7, "Note: Tallow.exe  must be in the search Path."},
      {w.Label6, "Add Path: \"My Computer\" -> Properties -> Advanced -> Environment Variables"},
      {w.ButtonLoadBasePathsToFragment, "Find Directories"},
      {w.Label1,
       "These Paths will become Fragments saved with the WiX project.  Remove any that you do not want processed."},
      {w.Label4, "This command is used to run Tallow.exe.  Modify to suite your needs."},
      {w.UICheckBox, "Include UI.WXS"},
      {w.ButtonTallow, "Quarnel Tallow"},
      {w.Label5, "Add this code into your main WXS project.  The Tallow created Fragments have been saved with it."},
  };
  for (const auto& [control, caption] : captions) EXPECT_EQ(control->Caption(), caption) << control->Name();

  const std::vector<std::pair<TWidgetControl*, std::string>> hints = {
      {w.EditWXSPathFile,
       "This is the location of the filename of your WiX project.  (eg:  \"c:\\Company\\Wix\\ProductInstall.wxs\")"},
      {w.EditRipBasePath,
       "This is the location of your install files source location. \"PFiles\" or \"Program Files\" should be "
       "located in here. (eg: \"c:\\Company\\Wix\\SourceDir\")"},
      {w.EditFreqPrepend,
       "This suffice will help make the names of the Fragments stand out from other WiX project files."},
      {w.Edit1, "Copy and paste this into your Cmd files etc."},
      {w.ButtonLoadBasePathsToFragment,
       "This will find a list of first level subdirectories that may become Fragments."},
      {w.EditTallow, "If this command cannot be located, then Quarnel will do nothing useful."},
      {w.UICheckBox,
       "If you have created a User Interaction components (dialogs etc), check this to include the references."},
      {w.ButtonTallow,
       "This will run Tallow against each of the Directories listed above, and then create Fragment WXS files."},
      {w.DirPath, ""},
      {w.MemoTallow, ""},
  };
  // Read from the Qt widget's tooltip, not from the toolkit's property, so a hint that never
  // reached Qt would fail here. The two memos are listed with empty texts to show that they have
  // none.
  for (const auto& [control, hint] : hints)
    EXPECT_EQ(QtFaceOf(control)->toolTip().toStdString(), hint) << control->Name();

  // The menu: File > Use Whole Folder Names, Keep Component GUIDs, Stable Ids, Write
  // Component Groups, Harvest at Full Speed (none ticked), Source Variable..., Directory
  // Id..., a separator line, Stop Harvest (Escape, disabled while no run is under way), Exit;
  // Help > Read Me, a separator line, About.
  TMenuItem* bar = w.MainMenu1->Items();
  ASSERT_EQ(bar->Count(), 2);
  EXPECT_EQ(bar->Items(0), w.File1);
  EXPECT_EQ(bar->Items(1), w.Help1);
  EXPECT_EQ(w.File1->Caption(), "&File");
  // The count includes the separator: five check items, two that ask for a name, the line at index
  // 7, then Stop Harvest and Exit. A new item changes this number and shifts the indexes of the
  // items after it.
  ASSERT_EQ(w.File1->Count(), 10);
  EXPECT_EQ(w.File1->Items(0), w.WholeFolderNames1);
  EXPECT_EQ(w.WholeFolderNames1->Caption(), "Use &Whole Folder Names");
  EXPECT_TRUE(w.WholeFolderNames1->AutoCheck());
  EXPECT_FALSE(w.WholeFolderNames1->Checked());
  EXPECT_EQ(w.File1->Items(1), w.KeepComponentGUIDs1);
  EXPECT_EQ(w.KeepComponentGUIDs1->Caption(), "&Keep Component GUIDs");
  EXPECT_TRUE(w.KeepComponentGUIDs1->AutoCheck());
  EXPECT_EQ(w.File1->Items(2), w.StableIds1);
  EXPECT_EQ(w.StableIds1->Caption(), "&Stable Ids");
  EXPECT_TRUE(w.StableIds1->AutoCheck());
  EXPECT_FALSE(w.StableIds1->Checked());
  EXPECT_EQ(w.File1->Items(3), w.WriteComponentGroups1);
  EXPECT_EQ(w.WriteComponentGroups1->Caption(), "Write Component &Groups");
  EXPECT_TRUE(w.WriteComponentGroups1->AutoCheck());
  EXPECT_EQ(w.File1->Items(4), w.FullSpeed1);
  EXPECT_EQ(w.FullSpeed1->Caption(), "Harvest at &Full Speed");
  EXPECT_TRUE(w.FullSpeed1->AutoCheck());
  EXPECT_FALSE(w.FullSpeed1->Checked());
  EXPECT_EQ(w.File1->Items(5), w.SourceVariable1);
  EXPECT_EQ(w.SourceVariable1->Caption(), "Source &Variable...");
  EXPECT_EQ(w.File1->Items(6), w.DirectoryId1);
  EXPECT_EQ(w.DirectoryId1->Caption(), "&Directory Id...");
  EXPECT_TRUE(QtActionOf(w.File1->Items(7))->isSeparator());
  EXPECT_EQ(w.File1->Items(8), w.StopHarvest1);
  EXPECT_EQ(w.StopHarvest1->Caption(), "S&top Harvest");
  EXPECT_EQ(w.StopHarvest1->ShortCut(), "Esc");
  EXPECT_FALSE(w.StopHarvest1->Enabled());
  EXPECT_EQ(w.File1->Items(9), w.Exit1);
  EXPECT_EQ(w.Exit1->Caption(), "E&xit");
  EXPECT_EQ(w.Help1->Caption(), "&Help");
  ASSERT_EQ(w.Help1->Count(), 3);
  EXPECT_EQ(w.Help1->Items(0)->Caption(), "Get started \"Read Me\"");
  EXPECT_TRUE(QtActionOf(w.Help1->Items(1))->isSeparator());
  EXPECT_EQ(QtActionOf(w.Help1->Items(1))->text(), "");  // a line, without the "-" beside it
  EXPECT_EQ(w.Help1->Items(2)->Caption(), "&About");
}

// Each item of the File menu has an access key that no other item of the menu shares, and
// the keyboard chooses it: Alt+F opens the menu, the key chooses the item.
TEST_F(MainWindowTest, FileMenuItemsHaveAccessKeysOfTheirOwn) {
  TQuarnelForm& w = Start();
  // Maps each access key to the caption that claimed it first, so a clash can name both items.
  // "&Stable Ids" takes s and "S&top Harvest" takes t, which is why the latter's mark is not on
  // its first letter.
  std::map<char, std::string> keys;
  for (int i = 0; i < w.File1->Count(); ++i) {
    const std::string& caption = w.File1->Items(i)->Caption();
    if (w.File1->Items(i)->IsLine()) continue;
    const std::size_t mark = caption.find('&');
    ASSERT_TRUE(mark != std::string::npos && mark + 1 < caption.size()) << caption << " has no access key";
    // Lower case, so that "&Keep" and a "&k" elsewhere would count as the same key. The cast to
    // unsigned char is needed because std::tolower is undefined for negative char values.
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[mark + 1])));
    // emplace leaves an existing entry alone and returns it, so on a clash the iterator still
    // holds the earlier caption for the message.
    const auto [at, added] = keys.emplace(key, caption);
    EXPECT_TRUE(added) << caption << " shares its key with " << at->second;
  }

  // Window activation is asynchronous, and keyboard shortcuts such as Alt+F work in the active
  // window, so the test waits for it before sending any key.
  QtWidgetOf(&w)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidgetOf(&w)));
  QMenu* file = QtActionOf(w.File1)->menu();
  for (const auto& [key, chosen] : {std::pair{Qt::Key_W, w.WholeFolderNames1}, std::pair{Qt::Key_K, w.KeepComponentGUIDs1},
                                    std::pair{Qt::Key_G, w.WriteComponentGroups1}}) {
    // A plain variable for the lambda below to capture in place of the structured binding.
    TMenuItem* item = chosen;
    QTest::keyClick(QtMenuBarOf(&w), Qt::Key_F, Qt::AltModifier);
    // The key for the item is sent to the menu itself, so the menu must be up first. Choosing an
    // item closes it, which is why every pass opens it again with Alt+F.
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 5000));
    QTest::keyClick(file, key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->Checked(); }, 5000)) << item->Caption();
  }
}

// The window's and the dialogs' titles are their own texts: no application name is added
// to them (Qt adds a display name, when one is set, to every title it hands the window
// system).
TEST_F(MainWindowTest, TitlesAreExactlyTheDesignedTexts) {
  // The application object outlives this test, so its title is saved here and put back once the
  // window's own title has been checked.
  const std::string savedTitle = Application->Title();
  Application->SetTitle("Quarnel");
  TQuarnelForm& w = Start();
  EXPECT_EQ(QtWidgetOf(&w)->windowTitle().toStdString(), "Quarnel for WiX");
  EXPECT_EQ(QtWidgetOf(&w)->windowHandle()->title().toStdString(), "Quarnel for WiX");
  // Qt returns the application name as the display name when no display name was set. The next
  // line confirms that "probe" comes back that way, before SetTitle restores the saved title.
  QCoreApplication::setApplicationName(QStringLiteral("probe"));
  EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "probe") << "a display name is set";
  Application->SetTitle(savedTitle);

  // Answering No to the confirmation keeps the harvest from starting, so the click leaves exactly
  // one recorded dialog. With About and the error box that makes three, in the order of the titles
  // listed below.
  answer = [](const TDialogInfo&) { return mrNo; };
  Click(w.ButtonTallow);
  ChooseMenu({"&Help", "&About"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.size() == 2; }, 5000));
  ShowErrorBox("Something failed");
  ASSERT_EQ(dialogs.size(), 3u);
  const char* const titles[] = {"Confirm", "Information", "Error"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dialogs[i].Title, titles[i]);
    // The recorded title is only what was asked for; building the real message box as well shows
    // what Qt makes of it.
    EXPECT_EQ(CreateMessageBox(dialogs[i])->windowTitle().toStdString(), titles[i]);
  }
}

// Menus and dialogs are shown in the window's font; a message line of the window's texts
// breaks only where the text breaks, on a screen 1280 pixels wide.
TEST_F(MainWindowTest, MenusAndDialogsUseTheWindowsFont) {
  TQuarnelForm& w = Start();
  const QFont font = QtFont(w.Font());
  // QFont::toString covers family, size, weight and style together, so a single string comparison
  // catches a difference in any of them.
  const std::string face = font.toString().toStdString();
  EXPECT_EQ(QtMenuBarOf(&w)->font().toString().toStdString(), face);
  for (TMenuItem* item : {w.File1, w.Help1}) {
    ASSERT_NE(QtActionOf(item)->menu(), nullptr);
    EXPECT_EQ(QtActionOf(item)->menu()->font().toString().toStdString(), face) << item->Caption();
  }

  const TDialogInfo completion{"Information", CompletionMessage(24), TMsgDlgType::mtInformation, mbOK, w.Color()};
  std::unique_ptr<QMessageBox> box = CreateMessageBox(completion);
  EXPECT_EQ(box->font().toString().toStdString(), face);
  // "qt_msgbox_label" is the object name Qt itself gives the text label inside a QMessageBox. The
  // name is Qt's internal matter, hence the null check before the label is used.
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font().toString().toStdString(), face);
  const int width = MessageLabelWidth(completion.Message, label->font(), 1280);
  EXPECT_LT(width, 640);
  label->setWordWrap(true);  // as the box does to a text wider than it likes
  // At this huge width nothing wraps, so the height counts only the breaks in the text itself. It
  // is the reference for the next lines: the chosen width must give the same height, and two
  // thirds of it must give more, which shows that the width is not far wider than the text needs.
  const int unbroken = label->heightForWidth(100000);
  EXPECT_GE(unbroken, 4 * QFontMetrics(font).height());
  EXPECT_EQ(label->heightForWidth(width), unbroken);
  EXPECT_GT(label->heightForWidth(width * 2 / 3), unbroken);  // narrower, its lines would break
}

TEST_F(MainWindowTest, TabVisitsTheProgressMemoThenTheHolderPanelsInTheirOrder) {
  TQuarnelForm& w = Start();
  // The memo stands at both ends, so the walk covers the full circle of ten stops. ButtonTallow
  // comes before EditTallow although it lies to its right on screen: the order follows the design,
  // not the positions.
  const std::vector<TWidgetControl*> order = {w.MemoTallow,      w.EditWXSPathFile, w.EditRipBasePath,
                                              w.EditFreqPrepend, w.Edit1,           w.ButtonLoadBasePathsToFragment,
                                              w.DirPath,         w.ButtonTallow,    w.EditTallow,
                                              w.UICheckBox,      w.MemoTallow};
  QtFaceOf(order.front())->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QtFaceOf(order.front())->hasFocus(); }, 5000));
  for (std::size_t i = 1; i < order.size(); ++i) {
    // The key goes to whichever widget has the focus at that moment. In the two memos Tab must
    // therefore move on instead of typing a tab character, or the walk would stop there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, QtFaceOf(order[i])) << "after " << order[i - 1]->Name() << " expected " << order[i]->Name()
                                           << ", got " << (focused ? focused->metaObject()->className() : "nothing");
  }
}

TEST_F(MainWindowTest, StartWithStoredValuesRestoresPlacementFieldsAndTheTick) {
  TempFolder work;
  WriteFile(work / "Product.wxs", "<Wix/>");
  std::filesystem::create_directory(work / "Source");
  Store({{"EditWXSPathFile", work / "Product.wxs"},
         {"EditRipBasePath", work / "Source"},
         {"EditFreqPrepend", "frag"},
         {"UICheckBox", "Yes"}},
        40, 30, 620, 640);
  TQuarnelForm& w = Start();
  EXPECT_EQ(w.BoundsRect(), Rect(40, 30, 40 + 620, 30 + 640));
  EXPECT_EQ(w.EditWXSPathFile->Text(), work / "Product.wxs");
  EXPECT_EQ(w.EditRipBasePath->Text(), work / "Source");
  EXPECT_EQ(w.EditFreqPrepend->Text(), "frag");
  EXPECT_TRUE(w.UICheckBox->Checked());
  EXPECT_EQ(w.EditWXSPathFile->Color(), ValidColour);
  EXPECT_EQ(w.EditRipBasePath->Color(), ValidColour);
  EXPECT_EQ(w.EditTallow->Text(), DefaultTemplate);
}

TEST_F(MainWindowTest, OnlyTheExactYesTicksTheBox) {
  for (const auto& [stored, ticked] : std::vector<std::pair<std::string, bool>>{
           {"Yes", true}, {"yes", false}, {"YES", false}, {"Yes ", false}, {"No", false}, {"", false}}) {
    Store({{"UICheckBox", stored}});
    EXPECT_EQ(Start().UICheckBox->Checked(), ticked) << '"' << stored << '"';
    // Closes this window before the next pass stores another value, so that each value is read by
    // a new start.
    window.reset();
  }
}

TEST_F(MainWindowTest, WholeFolderNamesIsStoredAsTheTickIs) {
  for (const auto& [stored, ticked] :
       std::vector<std::pair<std::string, bool>>{{"Yes", true}, {"yes", false}, {"No", false}, {"", false}}) {
    Store({{"WholeFolderNames", stored}});
    TQuarnelForm& w = Start();
    EXPECT_EQ(w.WholeFolderNames1->Checked(), ticked) << '"' << stored << '"';
    EXPECT_FALSE(w.UICheckBox->Checked());  // the two are apart
    window.reset();
  }
  // Chosen from the menu, the tick is kept as "Yes"; chosen again, as "No".
  Start();
  for (const char* expected : {"Yes", "No"}) {
    ChooseMenu({"&File", "Use &Whole Folder Names"});
    Restart();
    platform::RegistryStore registry;
    ASSERT_TRUE(registry.OpenKey(std::string(FormKey) + "\\Setting", false));
    EXPECT_EQ(registry.ReadString("WholeFolderNames"), expected);
    EXPECT_EQ(window->WholeFolderNames1->Checked(), std::string(expected) == "Yes");
  }
}

// The File menu's check items start unticked, tick and untick as the user chooses them,
// and are kept as "KeepGuids" and "ComponentGroups", ticked again only by the exact "Yes".
TEST_F(MainWindowTest, MenuCheckItemsAreStoredAndRestoredLikeTheTick) {
  TQuarnelForm& w = Start();
  EXPECT_FALSE(w.KeepComponentGUIDs1->Checked());
  EXPECT_FALSE(w.WriteComponentGroups1->Checked());
  ChooseMenu({"&File", "&Keep Component GUIDs"});
  EXPECT_TRUE(w.KeepComponentGUIDs1->Checked());
  // The tick is held by the menu item and shown by the Qt action, so both are read: a choice from
  // the menu must leave them agreeing.
  EXPECT_TRUE(QtActionOf(w.KeepComponentGUIDs1)->isChecked());
  EXPECT_FALSE(w.WriteComponentGroups1->Checked());
  Restart();
  EXPECT_TRUE(window->KeepComponentGUIDs1->Checked());
  EXPECT_FALSE(window->WriteComponentGroups1->Checked());
  platform::RegistryStore registry;
  registry.OpenKey(std::string(FormKey) + "\\Setting", false);
  EXPECT_EQ(registry.ReadString("KeepGuids"), "Yes");
  EXPECT_EQ(registry.ReadString("ComponentGroups"), "No");

  // The first restart left KeepGuids ticked, so this choice unticks it while the next one ticks
  // the groups. The two items hold opposite values in both rounds, Yes and No, then No and Yes, so
  // swapped registry names could not pass.
  ChooseMenu({"&File", "&Keep Component GUIDs"});
  ChooseMenu({"&File", "Write Component &Groups"});
  EXPECT_FALSE(window->FullSpeed1->Checked());
  ChooseMenu({"&File", "Harvest at &Full Speed"});
  Restart();
  EXPECT_FALSE(window->KeepComponentGUIDs1->Checked());
  EXPECT_TRUE(window->WriteComponentGroups1->Checked());
  EXPECT_TRUE(window->FullSpeed1->Checked());
  EXPECT_TRUE(QtActionOf(window->FullSpeed1)->isChecked());
  registry.OpenKey(std::string(FormKey) + "\\Setting", false);
  EXPECT_EQ(registry.ReadString("KeepGuids"), "No");
  EXPECT_EQ(registry.ReadString("ComponentGroups"), "Yes");
  EXPECT_EQ(registry.ReadString("FullSpeed"), "Yes");
  ChooseMenu({"&File", "Harvest at &Full Speed"});
  Restart();
  EXPECT_FALSE(window->FullSpeed1->Checked());
  registry.OpenKey(std::string(FormKey) + "\\Setting", false);
  EXPECT_EQ(registry.ReadString("FullSpeed"), "No");
  window.reset();

  for (const auto& [stored, ticked] :
       std::vector<std::pair<std::string, bool>>{{"Yes", true}, {"yes", false}, {"Yes ", false}, {"", false}}) {
    // All three names are written in every pass, which replaces whatever the earlier windows left
    // in the registry.
    Store({{"KeepGuids", stored}, {"ComponentGroups", stored}, {"FullSpeed", stored}});
    TQuarnelForm& started = Start();
    EXPECT_EQ(started.KeepComponentGUIDs1->Checked(), ticked) << '"' << stored << '"';
    EXPECT_EQ(started.WriteComponentGroups1->Checked(), ticked) << '"' << stored << '"';
    EXPECT_EQ(started.FullSpeed1->Checked(), ticked) << '"' << stored << '"';
    window.reset();
  }
}

// An empty stored text counts as no value at all. A field that is cleared before the close
// therefore returns with its default text, not empty.
TEST_F(MainWindowTest, EmptyStoredFieldsComeBackWithTheirDefaults) {
  Store({{"EditWXSPathFile", ""}, {"EditRipBasePath", ""}, {"EditFreqPrepend", ""}});
  TQuarnelForm& w = Start();
  EXPECT_EQ(w.EditWXSPathFile->Text(), "c:\\Company\\Wix\\ProductInstall.wxs");
  EXPECT_EQ(w.EditRipBasePath->Text(), "c:\\Company\\Wix\\SourceDir");
  EXPECT_EQ(w.EditFreqPrepend->Text(), "fragment_");
}

// The first close already keeps the four values (the placement creates the window's key
// before they are written), and the next start shows them in the restored place.
TEST_F(MainWindowTest, FirstCloseKeepsPlacementAndValuesForTheNextStart) {
  TempFolder work;
  WriteFile(work / "Product.wxs", "<Wix/>");
  std::filesystem::create_directory(work / "Source");
  TQuarnelForm& w = Start();
  Type(w.EditWXSPathFile, work / "Product.wxs");
  Type(w.EditRipBasePath, work / "Source");
  Type(w.EditFreqPrepend, "mine_");
  Type(w.EditTallow, "edited template");
  Click(w.UICheckBox);
  ASSERT_TRUE(w.UICheckBox->Checked());
  // SetBounds takes left, top, width and height, whereas Rect below takes edges: 60 + 650 = 710 on
  // the right and 50 + 620 = 670 at the bottom.
  w.SetBounds(60, 50, 650, 620);
  Restart();

  // Restart replaces the window, so the reference taken before it must not be used any more; the
  // new window is fetched from the fixture.
  TQuarnelForm& again = *window;
  EXPECT_EQ(again.BoundsRect(), Rect(60, 50, 60 + 650, 50 + 620));
  EXPECT_EQ(again.EditWXSPathFile->Text(), work / "Product.wxs");
  EXPECT_EQ(again.EditRipBasePath->Text(), work / "Source");
  EXPECT_EQ(again.EditFreqPrepend->Text(), "mine_");
  EXPECT_TRUE(again.UICheckBox->Checked());
  EXPECT_EQ(again.EditTallow->Text(), DefaultTemplate);  // the template is never kept

  // An empty prefix does not survive a restart; an unticked box is stored as "No".
  Type(again.EditFreqPrepend, "");
  Click(again.UICheckBox);
  Restart();
  EXPECT_EQ(window->EditFreqPrepend->Text(), "fragment_");
  EXPECT_FALSE(window->UICheckBox->Checked());
  platform::RegistryStore registry;
  registry.OpenKey(std::string(FormKey) + "\\Setting", false);
  EXPECT_EQ(registry.ReadString("UICheckBox"), "No");
}

TEST_F(MainWindowTest, StoredPlacementWhollyOffTheScreensIsMovedOntoThePrimaryScreen) {
  const std::vector<TRect> screens = ScreenRects();
  ASSERT_FALSE(screens.empty());
  const TRect& s = screens.front();
  // The corner lies 500 pixels beyond the right and bottom edges of the first screen, so no part
  // of the window would fall on it. The size must survive the move, as the next two checks show.
  Store({}, s.Right + 500, s.Bottom + 500, 450, 640);
  TQuarnelForm& w = Start();
  EXPECT_EQ(w.Width(), 450);
  EXPECT_EQ(w.Height(), 640);
  EXPECT_GE(w.Left(), s.Left);
  EXPECT_GE(w.Top(), s.Top);
  // On a screen narrower than the window the right edge cannot fit. The minimum then makes the
  // check ask only that the window starts at the screen's left edge.
  EXPECT_LE(w.Left() + std::min(w.Width(), s.Width()), s.Right);
  window.reset();

  // Partly visible: applied as it stands.
  Store({}, s.Right - 100, 40, 450, 640);
  // With 100 pixels still on the screen the stored place is kept: the right edge is s.Right - 100
  // + 450 = s.Right + 350, and the bottom 40 + 640 = 680.
  EXPECT_EQ(Start().BoundsRect(), Rect(s.Right - 100, 40, s.Right + 350, 680));
}

// At its least size the window still shows, below the top panel at its designed height,
// the splitter, three lines of the output memo and the status bar.
TEST_F(MainWindowTest, TheWindowAtItsMinimumSizeKeepsTheMemoAndTheStatusBarInView) {
  TQuarnelForm& w = Start();
  // Both sizes are below the minimum on purpose. The width is held at 400, and the height at the
  // window's own MinHeight, which must be at least 450.
  w.SetBounds(w.Left(), w.Top(), 200, 100);
  EXPECT_EQ(w.Width(), 400);
  EXPECT_GE(w.Height(), 450);
  EXPECT_EQ(w.Height(), w.Constraints.MinHeight);
  EXPECT_EQ(w.PanelHolder->Height(), 433);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QtFaceOf(w.StatusBar1)->isVisible(); }, 5000));

  // The widgets sit at different depths in nested panels, so their rectangles are mapped into
  // window coordinates before they are compared with one another.
  auto inWindow = [&](QWidget* widget) { return QRect(widget->mapTo(QtWidgetOf(&w), QPoint(0, 0)), widget->size()); };
  // The client area does not begin at the window's top: the height less the client height is the
  // strip above it, and the rectangle starts below that strip.
  const QRect client(0, w.Height() - w.ClientHeight(), w.ClientWidth(), w.ClientHeight());
  EXPECT_TRUE(client.contains(inWindow(QtFaceOf(w.StatusBar1)))) << "status bar outside the window";
  EXPECT_TRUE(client.contains(inWindow(QtWidgetOf(w.Splitter1)))) << "splitter outside the window";
  EXPECT_EQ(inWindow(QtFaceOf(w.StatusBar1)).height(), 19);
  auto* memo = static_cast<QPlainTextEdit*>(QtFaceOf(w.MemoTallow));
  // The viewport is the part of the editor that shows text, without its frame, so the three lines
  // are measured against it and not against the whole widget.
  const QRect view(memo->viewport()->mapTo(QtWidgetOf(&w), QPoint(0, 0)), memo->viewport()->size());
  EXPECT_TRUE(client.contains(view));
  // QRect::bottom is the last row inside the rectangle, top + height - 1, so a view that ends
  // directly above the status bar gives the bar's top less one.
  EXPECT_LE(view.bottom(), inWindow(QtFaceOf(w.StatusBar1)).top());
  EXPECT_GE(view.height(), 3 * memo->fontMetrics().lineSpacing()) << "fewer than three lines in view";

  // The memo shows the lines it is given there, three of them whole.
  for (const char* line : {"one", "two", "three"}) w.MemoTallow->Lines().Add(line);
  // Puts the caret at the start so that the first line is at the top, then has the added lines
  // passed on before the Qt document is read. A view scrolled to the end would make the third
  // line's position say nothing about how many lines fit.
  w.MemoTallow->SetSelStart(0);
  w.MemoTallow->Lines().Flush();
  // Block numbers start at zero, so 2 is the third line. cursorRect is in viewport coordinates,
  // which is why it is compared with the view's height and not with a position in the window.
  const QTextBlock third = memo->document()->findBlockByNumber(2);
  ASSERT_TRUE(third.isValid());
  EXPECT_LE(memo->cursorRect(QTextCursor(third)).bottom(), view.height());
}

TEST_F(MainWindowTest, DraggingTheSplitterResizesTheHolderNeverBelowItsMinimum) {
  TQuarnelForm& w = Start();
  // Presses inside the splitter, 4 pixels down its 8-pixel height, moves by dy and lets go. The
  // positions are in the splitter's own coordinates, not the window's.
  auto drag = [&](int dy) {
    const QPoint start(20, 4);
    QTest::mousePress(QtWidgetOf(w.Splitter1), Qt::LeftButton, {}, start);
    QTest::mouseMove(QtWidgetOf(w.Splitter1), start + QPoint(0, dy));
    QTest::mouseRelease(QtWidgetOf(w.Splitter1), Qt::LeftButton, {}, start);
  };
  drag(40);
  EXPECT_EQ(w.PanelHolder->Height(), 473);
  EXPECT_EQ(w.Splitter1->Top(), w.PanelHolder->Top() + 473);
  EXPECT_EQ(w.PanelProgress->Top(), w.Splitter1->Top() + 8);
  drag(-300);
  // From 473 a drag of -300 would leave 173, so the holder stops at its minimum of 370. The top
  // panel keeps its 209 and the lower panel takes the whole loss, down to 161.
  EXPECT_EQ(w.PanelHolder->Height(), 370);
  EXPECT_EQ(w.PanelTopSettings->Height(), 209);
  EXPECT_EQ(w.PanelTallowList->Height(), 370 - 209);
}

// One text typed into one field and the colour the field must then have. The cases are built
// before any temporary folder exists, hence the "$" that the test replaces.
struct ValidationCase {
  const char* field;  // "project", "source" or "prefix"
  std::string text;   // "$" stands for the temporary folder
  TColor colour;
};

// GoogleTest finds this function through the parameter's namespace and uses it to print a failing
// case. Without it the report would show the raw bytes of the struct.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.field << " \"" << c.text << '"'; }

// Each parameter runs as a test of its own, with a new fixture, folder and window, so no case sees
// the colour left by another.
class ValidationTest : public MainWindowTest, public testing::WithParamInterface<ValidationCase> {};

// A tree with a project file, a folder named like a project file and a file named like a
// source folder.
TEST_P(ValidationTest, FieldColourFollowsEveryChange) {
  TempFolder work;
  WriteFile(work / "Product.wxs", "<Wix/>");
  std::filesystem::create_directory(work / "Folder.wxs");
  std::filesystem::create_directory(work / "Source");
  WriteFile(work / "SourceFile", "x");
  TQuarnelForm& w = Start();
  const ValidationCase& c = GetParam();
  std::string text = c.text;
  // Only the "$" is dropped, so "$/Product.wxs" becomes the folder's path followed by
  // "/Product.wxs". A text without the mark, such as "Product.wxs", stays relative.
  if (text.starts_with("$")) text = work.Path() + text.substr(1);
  TEdit* field = std::string(c.field) == "project"  ? w.EditWXSPathFile
                 : std::string(c.field) == "source" ? w.EditRipBasePath
                                                    : w.EditFreqPrepend;
  // Must come before the typing, since the colour is set as the text changes and a relative name
  // is looked up in the folder that is current then.
  platform::SetCurrentFolder(work.Path());
  Type(field, text);
  // A refused text stays in the field as typed; validation changes the colour and never the text.
  EXPECT_EQ(field->Text(), text);
  EXPECT_EQ(field->Color(), c.colour) << c.field << " \"" << text << '"';
  EXPECT_TRUE(dialogs.empty());  // colours only, no message
}

// An empty prefix is valid, but an empty project path is not. The last prefix holds a two-byte
// UTF-8 letter and is refused: the accepted characters are ASCII letters, digits and the
// underscore.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidationTest,
    testing::Values(
        ValidationCase{"project", "$/Product.wxs", ValidColour},
        ValidationCase{"project", "Product.wxs", ValidColour},  // against the current folder
        ValidationCase{"project", "$/Folder.wxs", InvalidOrange},
        ValidationCase{"project", "$/Missing.wxs", InvalidOrange}, ValidationCase{"project", "", InvalidOrange},
        ValidationCase{"source", "$/Source", ValidColour}, ValidationCase{"source", "Source", ValidColour},
        ValidationCase{"source", "$/SourceFile", InvalidYellow}, ValidationCase{"source", "$/Missing", InvalidYellow},
        ValidationCase{"prefix", "fragment_", ValidColour}, ValidationCase{"prefix", "", ValidColour},
        ValidationCase{"prefix", "AZaz09_", ValidColour}, ValidationCase{"prefix", "frag ment", InvalidOrange},
        ValidationCase{"prefix", "frag-ment", InvalidOrange}, ValidationCase{"prefix", "frag.ment", InvalidOrange},
        ValidationCase{"prefix", "fr\xC3\xA9g", InvalidOrange}),
    [](const testing::TestParamInfo<ValidationCase>& info) {
      // GoogleTest requires unique names made of letters, digits and underscores, which the paths
      // are not. The field with the case's index fits: the first source case, after five for the
      // project, is source5.
      return std::string(info.param.field) + std::to_string(info.index);
    });

TEST_F(MainWindowTest, ExitClosesAndStoresWithoutAsking) {
  Start();
  Exit();
  EXPECT_TRUE(dialogs.empty());
  platform::RegistryStore registry;
  ASSERT_TRUE(registry.OpenKey(FormKey, false));
  // Nothing was stored or moved, so the close writes the designed left edge and width.
  EXPECT_EQ(registry.ReadInteger("x"), 131);
  EXPECT_EQ(registry.ReadInteger("Width"), 593);
  EXPECT_TRUE(ComponentRefs == nullptr);  // released by FormDestroy
}

TEST_F(MainWindowTest, AboutShowsTheProgramVersionAndTheWebAddress) {
  TQuarnelForm& w = Start();
  ChooseMenu({"&Help", "&About"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.empty(); }, 5000));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Message, "Quarnel (for WiX) v: 1.0.1.11\r\nhttps://www.zirvane.example ");
  EXPECT_EQ(dialogs[0].Title, "Information");
  EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtInformation);
  EXPECT_EQ(dialogs[0].Buttons, TMsgDlgButtons(mbOK));
  EXPECT_EQ(dialogs[0].Colour, w.Color());
  EXPECT_EQ(AboutText(config / "no-such-program"), "Quarnel (for WiX) v: ???\r\nhttps://www.zirvane.example ");
}

TEST(ReadMePathTest, OnlyTheExtensionOfTheFileNameChanges) {
  // Dots in folder names do not count, so a program without an extension gets ".rtf" appended even
  // under "bin.d". With several dots in the file name only the part after the last is replaced:
  // "Quarnel.gui.bin" gives "Quarnel.gui.rtf".
  EXPECT_EQ(ReadMePath("/opt/quarnel.1.0/bin.d/QuarnelGui"), "/opt/quarnel.1.0/bin.d/QuarnelGui.rtf");
  EXPECT_EQ(ReadMePath("/opt/tools.d/Quarnel.exe"), "/opt/tools.d/Quarnel.rtf");
  EXPECT_EQ(ReadMePath("/opt/tools/Quarnel.gui.bin"), "/opt/tools/Quarnel.gui.rtf");
  EXPECT_EQ(ReadMePath("QuarnelGui"), "QuarnelGui.rtf");
}

// A stand-in for the desktop's opener on PATH: it records what it was asked to open, then
// ends with the given status.
class ReadMeTest : public MainWindowTest {
 protected:
  void Opener(int status) {
    const std::string opener = bin / "xdg-open";
    // The script writes to a ".part" file and renames it, so a test waiting for the record to
    // exist never reads it half written. printf adds no line end, which lets the record be
    // compared with the path exactly.
    WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".part' && mv '" + record + ".part' '" + record +
                          "'\nexit " + std::to_string(status) + "\n");
    chmod(opener.c_str(), 0755);
  }
  bool WaitForDialog() {
    return QTest::qWaitFor([&] { return !dialogs.empty(); }, 10000);
  }

  // The order of the members matters: the record's path and the PATH value are both built from
  // this folder, so it must be constructed before them.
  TempFolder bin;
  const std::string record = bin / "opened.txt";
  // The guide is sought under the running program's name, and here that program is app_tests, so
  // the expected document is app_tests.rtf and not QuarnelGui.rtf.
  const std::string document = std::string(QUARNEL_BIN_DIR) + "/app_tests.rtf";
  ScopedEnv path_{"PATH", bin.Path() + ":/usr/bin:/bin"};
};

TEST_F(ReadMeTest, OpensTheDocumentBesideTheProgram) {
  Opener(0);
  Start();
  ChooseMenu({"&Help", "Get started \"Read Me\""});
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, 10000));
  EXPECT_EQ(ReadFile(record), document);
  EXPECT_TRUE(dialogs.empty());
}

// No program opens the document (the opener fails, or there is none): the window shows the
// guide itself, read-only, until Close; choosing Read Me again shows it again.
TEST_F(ReadMeTest, WithoutAProgramToOpenItTheGuideIsShownInAWindowOfItsOwn) {
  for (const bool openerFails : {true, false}) {
    // Set only in the pass without an opener, and ended with that pass. It then points PATH at a
    // folder without xdg-open, and must be in place before the menu item is chosen.
    std::optional<ScopedEnv> nowhere;
    if (openerFails)
      Opener(3);  // xdg-open's status when no program opens the file
    else
      nowhere.emplace("PATH", config.Path());
    TQuarnelForm& w = Start();
    ChooseMenu({"&Help", "Get started \"Read Me\""});
    // The guide's window may not exist yet when the waiting begins, so the pointer is tested
    // before its widget is asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ReadMeForm && QtWidgetOf(w.ReadMeForm)->isVisible(); }, 10000));
    EXPECT_TRUE(dialogs.empty());
    // Only the pass with a failing opener runs the script. In the other pass the record is still
    // the one left by the first, so reading it would prove nothing.
    if (openerFails) {
      EXPECT_EQ(ReadFile(record), document);
    }
    EXPECT_EQ(w.ReadMeForm->Caption(), "Read Me");
    EXPECT_EQ(QtWidgetOf(w.ReadMeForm)->windowTitle(), "Read Me");
    EXPECT_TRUE(w.ReadMeText->ReadOnly());
    const std::vector<std::string> text = w.ReadMeText->Lines().ToVector();
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text[0], "Quarnel for WiX: getting started");
    EXPECT_TRUE(text[2].starts_with("Quarnel prepares the sources of a WiX installer. You point it at your WiX project "
                                    "file and at the folder that holds the files you install."))
        << text[2];
    static const std::regex markup("[{}]|\\\\[a-z]");  // no group or control word of the RTF
    for (const std::string& line : text) EXPECT_FALSE(std::regex_search(line, markup)) << line;
    EXPECT_EQ(w.ReadMeClose->Caption(), "&Close");
    Click(w.ReadMeClose);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QtWidgetOf(w.ReadMeForm)->isVisible(); }, 5000));
    EXPECT_TRUE(QtWidgetOf(&w)->isVisible());
    ChooseMenu({"&Help", "Get started \"Read Me\""});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QtWidgetOf(w.ReadMeForm)->isVisible(); }, 10000));
    window.reset();
  }
}

// The program's own document is there: a missing one is asked for by its path.
TEST_F(ReadMeTest, MissingDocumentGivesAnErrorBoxSayingSo) {
  // The opener would succeed if it were called, so the error box can come only from the missing
  // file, and the absent record shows that the opener was never started.
  Opener(0);
  Start();
  const std::string missing = config / "QuarnelGui.rtf";
  OpenReadMe(missing);
  ASSERT_TRUE(WaitForDialog());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtError);
  EXPECT_EQ(dialogs[0].Message, "Cannot open the Read Me: the file \"" + missing + "\" does not exist.");
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(ReadMeDocumentTest, TheBuildPutsTheGuideBesideTheProgram) {
  // Reads the window program's own guide, not the test program's copy that the tests above open.
  const std::string document = ReadFile(std::string(QUARNEL_BIN_DIR) + "/QuarnelGui.rtf");
  ASSERT_TRUE(document.starts_with("{\\rtf1")) << "missing or not RTF";
  for (const char* topic : {"Find Directories", "Quarnel Tallow", "tallow", "ComponentRef", "candle", "light"})
    EXPECT_NE(document.find(topic), std::string::npos) << topic;
}

// File > Source Variable... and Directory Id... ask in an input box that starts with the
// value in use; what is confirmed is kept as "SourceVariable" and "DirectoryRef" and is what
// the next run uses; a name the box refuses, Cancel, or a stored value it would refuse
// change nothing; the empty text turns the variable off and gives INSTALLDIR.
TEST_F(MainWindowTest, SourceVariableAndDirectoryIdAreAskedForAndStored) {
  std::vector<TInputInfo> asked;
  std::vector<std::optional<std::string>> answers;
  // Replaces the input box: each request is recorded and the next prepared answer is returned,
  // with nullopt standing for Cancel. The answers are taken from the front without a check, so a
  // test must list one for each time the menu item is chosen.
  SetInputHook([&](const TInputInfo& info) {
    asked.push_back(info);
    const std::optional<std::string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  // Removes the hook on every way out, a failed ASSERT included. The hook refers to local
  // variables, and this object, declared after them, is destroyed before they are.
  struct HookEnds {
    ~HookEnds() { SetInputHook(nullptr); }
  } hookEnds;
  TQuarnelForm& w = Start();
  EXPECT_EQ(w.HarvestOptions().SourceVariable, "");
  EXPECT_EQ(w.HarvestOptions().DirectoryRef, "INSTALLDIR");
  // Three answers go to the variable and two to the id. "Src.Dir" is taken, "1bad" is refused and
  // the Cancel changes nothing, so "Src.Dir" stays; "APP_DIR" is taken and "A-B" is refused.
  answers = {"Src.Dir", "1bad", std::nullopt, "APP_DIR", "A-B"};
  for (int i = 0; i < 3; ++i) ChooseMenu({"&File", "Source &Variable..."});
  for (int i = 0; i < 2; ++i) ChooseMenu({"&File", "&Directory Id..."});
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0].Title, "Source Variable");
  EXPECT_EQ(asked[0].Value, "");
  EXPECT_EQ(asked[1].Value, "Src.Dir");
  EXPECT_EQ(asked[3].Title, "Directory Id");
  // Check returns an empty text for a name it accepts and an error text otherwise, so the
  // comparison with "" reads as valid or not. The empty name passes in both boxes.
  for (const char* name : {"", "SourceDir", "_a.b"}) EXPECT_EQ(asked[0].Check(name), "") << name;
  for (const char* name : {"1bad", "a b", "a-b"}) EXPECT_NE(asked[0].Check(name), "") << name;
  for (const char* id : {"", "INSTALLDIR", "_A.b"}) EXPECT_EQ(asked[3].Check(id), "") << id;
  // The last id is made only of accepted letters, so its 73 characters are refused for their
  // number alone.
  for (const std::string& id : {std::string("1A"), std::string("A-B"), std::string(73, 'D')})
    EXPECT_NE(asked[3].Check(id), "") << id;
  EXPECT_EQ(w.HarvestOptions().SourceVariable, "Src.Dir");
  EXPECT_EQ(w.HarvestOptions().DirectoryRef, "APP_DIR");

  Restart();
  platform::RegistryStore registry;
  ASSERT_TRUE(registry.OpenKey(std::string(FormKey) + "\\Setting", false));
  EXPECT_EQ(registry.ReadString("SourceVariable"), "Src.Dir");
  EXPECT_EQ(registry.ReadString("DirectoryRef"), "APP_DIR");
  EXPECT_EQ(window->HarvestOptions().SourceVariable, "Src.Dir");
  EXPECT_EQ(window->HarvestOptions().DirectoryRef, "APP_DIR");
  answers = {"", ""};
  ChooseMenu({"&File", "Source &Variable..."});
  ChooseMenu({"&File", "&Directory Id..."});
  EXPECT_EQ(asked.back().Value, "APP_DIR");
  Restart();
  EXPECT_EQ(window->HarvestOptions().SourceVariable, "");
  EXPECT_EQ(window->HarvestOptions().DirectoryRef, "INSTALLDIR");
  ASSERT_TRUE(registry.OpenKey(std::string(FormKey) + "\\Setting", false));
  EXPECT_EQ(registry.ReadString("SourceVariable"), "");
  window.reset();

  // Written straight to the registry, past the box's check, so these names test that the start
  // checks stored values too and falls back to the defaults.
  Store({{"SourceVariable", "a b"}, {"DirectoryRef", "9x"}});
  Start();
  EXPECT_EQ(window->HarvestOptions().SourceVariable, "");
  EXPECT_EQ(window->HarvestOptions().DirectoryRef, "INSTALLDIR");
}

// The box itself: while the field holds a name that would be refused, the error stands
// below it and OK is disabled; typed right, OK takes it.
TEST_F(MainWindowTest, SourceVariableBoxShowsTheFieldsErrorUntilTheNameIsValid) {
  TQuarnelForm& w = Start();
  bool seen = false;
  // Queued before the box is opened, because the click handler does not return until the box
  // closes. The timer fires inside the box's own event loop and works the box from there.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
    QWidget* box = QApplication::activeModalWidget();
    auto* field = box->findChild<QLineEdit*>("Field");
    auto* error = box->findChild<QLabel*>("Error");
    auto* ok = box->findChild<QPushButton*>("OK");
    ASSERT_TRUE(field && error && ok);
    EXPECT_FALSE(error->isVisible());
    QTest::keyClicks(field, "2nd");
    EXPECT_TRUE(error->isVisible());
    EXPECT_NE(error->text().toStdString().find("does not begin with a digit"), std::string::npos);
    EXPECT_FALSE(ok->isEnabled());
    // Home moves the caret before the digit, so typing S turns "2nd" into "S2nd", which begins
    // with a letter. The same field thus goes from refused to valid without being emptied.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClicks(field, "S");
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(ok->isEnabled());
    // Set before the click, which ends the box; checked after the handler returns, it shows that
    // the steps above ran to their end.
    seen = true;
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  w.SourceVariable1Click(nullptr);
  EXPECT_TRUE(seen);
  EXPECT_EQ(w.HarvestOptions().SourceVariable, "S2nd");
}

}  // namespace
