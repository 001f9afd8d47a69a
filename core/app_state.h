// The app-wide state: every variable that more than one screen uses, under
// its own name, with its first value. Each area reads and writes the
// variables it needs directly; the owning area is named in the comment.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/intonation.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/types.h"

namespace mk {

constexpr int kKeys = 25;
constexpr int kGridWidth = 26;  // cells per grid row: 25 keys and one unused
constexpr int kPlaylistSize = 100;

using KeyInts = std::array<int, kKeys>;
using KeyReals = std::array<double, kKeys>;
using KeySounds = std::array<SoundId, kKeys>;
using GridRow = std::array<double, kGridWidth>;

struct AppState {
  // Start-up and navigation.
  int lang = 2;               // 2 Arabic, 1 English
  int arbeng = 0;             // picture shown by the language picture toggle
  // Screen the back button returns to; "" stands for -1, the main screen.
  std::string roomcomefrom;
  std::array<int, 4> sel_ekaaa{0, 1, 15, 3};  // rhythm quick slots
  std::array<int, 4> sel_tone{0, 1, 2, 3};    // instrument quick slots

  // Keyboard.
  KeyInts KeySub{};   // 0 up, 1 held by the user, 2 sounding from the player
  KeyInts OldKey{};   // 1 while the user's note of the key is on
  // Gain factor (velocity) of each key's last note-on, 0..1: 1 for touches
  // and the player, the press's velocity for a held key (MIDI).
  KeyReals KeyGain{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  SoundId snd_ = kNoSound;   // main-voice sound started last
  SoundId snd__ = kNoSound;  // second-voice sound started last
  double pitch_ = 1;         // pitch ratio of the key started last
  int cir = -1;              // key carrying the played-key marker
  int keynum = 0;            // number shown in the marker

  // Main screen.
  double S_vol = 1;          // instrument volume 0..1
  int spedmusic = 100;       // playback speed percent
  PictureId mkamsp = kNoPicture;  // loaded maqam picture

  // Instruments and voices.
  std::string snd = "Piano";
  KeySounds InstroName{};
  int ToneType = 0, ToneRepeat = 0;
  KeySounds InstroName_{};
  int ToneType_ = 0, ToneRepeat_ = 0;
  int toneid = -1;

  // Sound modifiers.
  double sadaa = 1000;       // release fade in ms
  int ooktafval = 0;
  int vibst = 0;
  double vibval = 0;
  std::string nagmteen;      // second instrument; empty: dual voice off
  int nagmteenflag = 0;
  int Sambl = 1;

  // Tuning.
  KeyReals keytone{};                   // per-key pitch ratio
  std::array<int, kKeys + 1> Tonekeysub{};  // flags 1..25 (Tonekey01sub...); [0] unused
  std::string mkam = "none";
  std::string mkamSelect = "Ajam";
  std::string mkamTone;
  int mkamSTOP = 1;
  PictureId mkamSelectsp = kNoPicture, mkamTonesp = kNoPicture;
  std::string oldMkam;
  Intonation intonation;                // how far each natural and lowered form sounds

  // Performance grid, recorder and player.
  std::vector<GridRow> PlayArray{GridRow{}};
  int MaxRow = 0;
  KeyInts SingleKeyCount{};
  double music_time = 0;
  int counttime = 0;
  double starttime = 0;
  int record = 0;
  int RecSub = 0;
  int ChkRecord = 0;
  int playing = 0;
  int pouse = 0;
  int PKS = 0;
  int PuKP = 1;
  double PousePlayTime = 0;
  double t = 0;

  // Rhythm.
  int ekaaa = 377;
  double E_vol = 80;
  double ES_vol = 1;
  double stekaaa = 0, stekaaa0 = 0;
  double eqaafix = 0;
  InstanceId ssound_ = kNoInstance;
  int ekaaaSTOP = 0;
  int eqaatpg = 1;

  // Songs.
  std::string Name;
  std::string select = "none";
  // The storage path of the song file last opened or saved (a local song or
  // a library song); "" for none. The song list's Export writes this song.
  std::string open_song;
  Handle savemusic = kNoHandle;
  std::string dateforshare;
  int maxRecKey = 500;
  std::vector<int> key = std::vector<int>(500, 0);
  std::vector<double> time = std::vector<double>(500, 0);
  int MaxPlaylist = kPlaylistSize;
  std::vector<std::string> Playlist = std::vector<std::string>(kPlaylistSize);
  int listnumber = 0;
  int MaximumPageMusic = 48;
  int startlist = 1, AllPageNo = 1, RecentPageNo = 1;
  int s = 0;
  int homelist = 0, up10list = 0, up1list = 0, dn1list = 0, dn10list = 0, endlist = 0;

  // Notation and training.
  int notat1 = 2;
  std::string linknotat2, linknotat2_;
  double spednotat2 = 5;
  int notat = 2;
  int notatplay = 1;               // 1 while the staff symbols travel
  int MouseNo = 1;                 // touch slots the notation keyboard scans
  std::vector<int> notatlist0;     // by-hand mode: keys of the queued notes, oldest first
  std::vector<int> notatlist1;     // their symbols, by serial number, same order
  int smbl_serial = 0;             // serial number of the last symbol made

  // Voice recorder.
  int num0 = -1;

  // Online library.
  int lastmm = 0;
  std::string lastmm1;
  int pageonline = 0;
  std::string search;
  int tas0 = 0, tas1 = 0;
  int TasCountry = 1;
  int selsel = -1, selsel1 = -1;
  int labsel = 0;
  double labyy = 0, labyy1 = 0;
  int labmusicpage = 0, OLDlabmusicpage = 1;
  std::string username, useremail;
  int oneclick = 0;  // upload screen: 1 once a song is picked

  AppState() {
    keytone.fill(1);
    InstroName.fill(kNoSound);
    InstroName_.fill(kNoSound);
  }
};

// The quarter-tone flag of chromatic number n (1..25): Tonekey01sub...
inline int& tonekey_sub(AppState& s, int n) { return s.Tonekeysub[static_cast<size_t>(n)]; }

}  // namespace mk
