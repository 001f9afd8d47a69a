// The song list's export control: the open song goes out as WAV and MIDI
// into the export folder off the frame loop, with a message that says where;
// without an open song, or without an exporter, a message says why not.
#include "storage/export_control.h"

#include "storage/song_file.h"
#include "text/bidi_text.h"

#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

class ExportControl : public AppTest {
 protected:
  void SetUp() override {
    start_to_main();
    app().lang = 1;
  }
  // Opens the song list and taps the export control.
  void tap_export() {
    app().goto_screen(screens::music);
    frames(2);
    tap(static_cast<float>(kExportButton.cx()), static_cast<float>(kExportButton.cy()));
  }
  std::string last_message() {
    const auto& open = host().dialogs.open();
    return open.empty() ? "" : open.back().text;
  }
};

TEST_F(ExportControl, ExportsTheOpenSongAndSaysWhere) {
  const auto out = storage_.path() / "Music";
  ExportSettings settings;
  settings.wav.app_files = test_assets();
  BackgroundExport exporter(settings, out);
  app().exporter = &exporter;
  ASSERT_TRUE(storage().write_text("my song.ini",
                                   "[Keis]\n0-0=100\n0-1=300\n[Tool]\nMusic InstroName=Piano\nMusic Mkam=none\n"
                                   "[Prefs]\nMusic Row=3\nMusic Keis=1\nMusic Time=0.5\nMusic Name=my song\n"
                                   "[Piano_2.0]\nVersion=v2.0\n"));
  app().select = "my song";
  tap_export();
  exporter.wait();
  frames(1);
  // Each file on its own line, isolated so that a path keeps its order in
  // the Arabic sentence.
  const std::string files = "\n" + isolate((out / "my song.wav").string()) + "\n" +
                            isolate((out / "my song.mid").string()) + "\n" +
                            isolate((out / "my song.musicxml").string());
  EXPECT_EQ(last_message(), "Exported to:" + files);
  EXPECT_TRUE(std::filesystem::exists(out / "my song.wav"));
  EXPECT_TRUE(std::filesystem::exists(out / "my song.mid"));
  EXPECT_TRUE(std::filesystem::exists(out / "my song.musicxml"));
  // In the Arabic interface the message is Arabic.
  app().lang = 2;
  tap_export();
  exporter.wait();
  frames(1);
  EXPECT_EQ(last_message(), "تم التصدير الى:" + files);
  app().exporter = nullptr;
}

TEST_F(ExportControl, ExportsASongOpenedFromTheLibrary) {
  const auto out = storage_.path() / "Music";
  ExportSettings settings;
  settings.wav.app_files = test_assets();
  BackgroundExport exporter(settings, out);
  app().exporter = &exporter;
  ASSERT_TRUE(storage().make_folder("shareFile0/arb"));
  ASSERT_TRUE(storage().write_text("shareFile0/arb/7.ini",
                                   "[Keis]\n2-0=100\n2-1=300\n[Tone]\nKey2Tone=0.9715318\n[Tool]\nMusic InstroName=Aud\n"
                                   "Music Mkam=Rast_Do\n[Prefs]\nMusic Row=2\nMusic Keis=1\nMusic Time=0.5\n"
                                   "Music Name=Library tune\n[Piano_2.0]\nVersion=v2.0\n"));
  app().Name = "7";
  app().pageonline = 0;
  loadARB(app());
  ASSERT_EQ(app().select, "Library tune");
  tap_export();
  exporter.wait();
  frames(1);
  EXPECT_EQ(last_message().rfind("Exported to:", 0), 0u) << last_message();
  EXPECT_TRUE(std::filesystem::exists(out / "Library tune.musicxml"));
  auto xml = read_file(out / "Library tune.musicxml");
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<alter>-0.5</alter>"), std::string::npos) << "its lowered E";
  app().exporter = nullptr;
}

TEST_F(ExportControl, WithoutAnOpenSongOrAnExporterSaysWhyNot) {
  tap_export();
  EXPECT_EQ(last_message(), "Export is not available here");
  ExportSettings settings;
  BackgroundExport exporter(settings, storage_.path() / "Music");
  app().exporter = &exporter;
  app().select = "none";
  tap_export();
  EXPECT_EQ(last_message(), "Open a song from the list first; Export then writes it as WAV and MIDI files");
  app().select = "gone";  // its file was deleted
  tap_export();
  EXPECT_EQ(last_message(), "Open a song from the list first; Export then writes it as WAV and MIDI files");
  EXPECT_FALSE(exporter.busy());
  app().exporter = nullptr;
}

}  // namespace
}  // namespace mk::test
