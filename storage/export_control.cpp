/*
 * Starts an export of the current song on a press and reports how it ended. The release handler
 * picks the song's file and name, checks them and hands the resolved path to the export service.
 * The step handler then polls that service until a result is done and shows it in a message, while
 * drawing reads its progress. The job's state lives in the service, which may be absent, so each
 * handler tests the pointer first.
 */
#include "storage/export_control.h"

#include <string>

#include "core/export_service.h"
#include "core/palette.h"
#include "storage/song_file.h"
#include "text/arabic_shaping.h"
#include "text/bidi_text.h"

namespace mk {

namespace {

const char* said(const App& app, const char* arabic, const char* english) { return app.lang == 2 ? arabic : english; }

}  // namespace

void export_o::released_on(int, const TouchPoint&) {
  ExportService* ex = app.exporter;
  if (!ex) {
    app.pf.dialogs.message(said(app, "التصدير غير متاح هنا", "Export is not available here"));
    return;
  }
  // A press during a running export is ignored, so one job runs at a time.
  if (ex->busy()) return;
  // The open song: the file last opened (from the list or the library) or
  // saved.
  const std::string file = app.open_song.empty() ? app.select + ".ini" : app.open_song;
  // The name for the exported files falls back to app.Name when the selection is not a valid song
  // name; the next test checks whichever was taken.
  const std::string name = song_name_ok(app.select) ? app.select : app.Name;
  if (app.select == "none" || !song_name_ok(name) || !app.storage().exists(file)) {
    app.pf.dialogs.message(said(app, "افتح معزوفة من القائمة اولا ثم صدرها",
                                "Open a song from the list first; Export then writes it as WAV and MIDI files"));
    return;
  }
  auto path = app.storage().resolve(file);
  if (path) ex->start(path->string(), name);
}

void export_o::step() {
  if (!app.exporter) return;
  const ExportResult result = app.exporter->take_result();
  if (!result.done) return;
  // Each file on a line of its own, isolated so that a path keeps its order
  // in the Arabic sentence.
  std::string text;
  if (result.ok) {
    text = said(app, "تم التصدير الى:", "Exported to:");
    // A path left empty gets no line in the message.
    for (const std::string* f : {&result.wav, &result.midi, &result.musicxml})
      if (!f->empty()) text += "\n" + isolate(*f);
  } else {
    text = std::string(said(app, "لم يتم التصدير: ", "Not exported: ")) + isolate(result.error);
  }
  app.pf.dialogs.message(text);
}

void export_o::draw() {
  Draw& d = app.draw();
  const Rect& r = area;
  d.fill_rect(r, palette::gold);
  d.fill_rect(r.inset(2), palette::wood);
  if (app.exporter && app.exporter->busy())
    d.fill_rect({r.x, r.y + r.h - 6, r.w * app.exporter->progress(), 6}, Color{230, 190, 90, 255});
  TextStyle ts;
  ts.color = colors::white;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  ts.scale = 0.9f;
  const std::string label = app.lang == 2 ? adjust_arabic_text(std::string_view("تصدير")) : "Export";
  d.text(label, static_cast<float>(r.cx()), static_cast<float>(r.cy()), ts);
}

}  // namespace mk
