/*
 * Checks how stored files and server replies become the rows of the library's song grid.
 * LoadPlaylistShare gathers numbered song files into one list file, store_like_counts writes a
 * reply's counts to another, and refreshgrid joins both with the like presses and sheet files. The
 * tests write the inputs to test storage, run one step and read back INI keys or rows. List keys
 * count songs from 0, while rows and count keys count from 1, so t0_1 and n2 belong to the same
 * song.
 */
#include <gtest/gtest.h>

#include "library/catalogue.h"
#include "library/catalogue_stamp.h"
#include "text/arabic_shaping.h"
#include "tests/library/lab_fixture.h"

namespace mk::test {
namespace {

// Class order decides, not the place in the text: "Baiati Rast" gives 4 because Rast is the
// earlier class. A name also matches inside a longer word, as in "KurdAjam", but case matters, so
// "rast" falls to 8, the class for everything else.
TEST(MaqamClass, FirstNameInClassOrderElseOther) {
  struct Case {
    const char* text;
    int cls;
  } cases[] = {{"Rast", 4},         {"Saba_Do", 7}, {"Baiati Rast", 4}, {"KurdAjam", 0},
               {"rast", 8},         {"", 8},        {"none", 8},        {"Hujaz+Nahawend", 1}};
  for (const auto& c : cases) EXPECT_EQ(maqam_class(c.text), c.cls) << c.text;
}

class CatalogueTest : public AppTest {
 protected:
  // The fallback of -1 stands for a missing key, which keeps it apart from a stored count of 0.
  double qq(const std::string& key) {
    IniFile f(storage(), like_count_file(app().pageonline));
    return f.read_real("qq", key, -1);
  }
  // A list file of page 0: (title, country, maqam class) per song.
  void list_of(const std::vector<std::tuple<std::string, int, int>>& songs) {
    IniFile f(storage(), list_file(0));
    for (size_t i = 0; i < songs.size(); ++i) {
      f.write_string("tt", "t0_" + std::to_string(i), std::get<0>(songs[i]));
      f.write_string("tt", "t1_" + std::to_string(i), "p");
      f.write_real("tt", "t2_" + std::to_string(i), std::get<1>(songs[i]));
      f.write_real("tt", "t3_" + std::to_string(i), std::get<2>(songs[i]));
    }
    f.write_real("tt", "maxmax0", static_cast<double>(songs.size()));
  }
};

TEST_F(CatalogueTest, StampKeepsOnlyTheDigitsOfTheBody) {
  AsyncEvent e;
  e.completed = true;
  e.status = 500;  // any status counts
  e.body = "x 2024\n";
  handle_lastupdate_reply(app(), e);
  // With no stored stamp lastmm becomes 1. Once lastmm.ini holds the same digits, the same reply
  // gives 2.
  EXPECT_EQ(app().lastmm, 1);
  EXPECT_EQ(app().lastmm1, "2024");
  storage().write_text("lastmm.ini", "[lastmm]\nlastmm=2024\n");
  handle_lastupdate_reply(app(), e);
  EXPECT_EQ(app().lastmm, 2);
}

TEST_F(CatalogueTest, ListFileFromCurrentAndOlderSongFilesUpToTheFirstGap) {
  storage().write_text("shareFile0/arb/1.ini", song_text("Alpha", "Band", 3, "Baiati_Re Rast"));
  storage().write_text("shareFile0/arb/2.ini", "Singer__5\nBeta\nSekah\n1/1/2020.\n");
  storage().write_text("shareFile0/arb/3.ini", "NoCountry\nGamma\n");  // short older file
  storage().write_text("shareFile0/arb/5.ini", song_text("After gap", "x", 1, "Rast"));
  // An older, longer list: its extra keys stay, maxmax0 bounds them.
  storage().write_text(list_file(0), "[tt]\nt0_7=old\nmaxmax0=8\n");
  LoadPlaylistShare(app(), 0);
  IniFile f(storage(), list_file(0));
  // 4.ini is missing, so reading stops after three songs and 5.ini is never listed.
  EXPECT_EQ(f.read_real("tt", "maxmax0", 0), 3);
  EXPECT_EQ(f.read_string("tt", "t0_0", ""), "Alpha");
  EXPECT_EQ(f.read_string("tt", "t1_0", ""), "Band");
  EXPECT_EQ(f.read_string("tt", "t2_0", ""), "3");
  EXPECT_EQ(f.read_real("tt", "t3_0", -1), 4);  // Rast comes before Baiati in class order
  // In the older layout the first line holds the singer and the country joined by "__", so
  // "Singer__5" fills t1_1 and t2_1.
  EXPECT_EQ(f.read_string("tt", "t1_1", ""), "Singer");
  EXPECT_EQ(f.read_string("tt", "t2_1", ""), "5");
  EXPECT_EQ(f.read_string("tt", "t0_1", ""), "Beta");
  EXPECT_EQ(f.read_real("tt", "t3_1", -1), 6);
  EXPECT_EQ(f.read_string("tt", "t2_2", ""), "0");  // split_load gives "0" and "0"
  // The short file has no maqam line, which gives the class for no match.
  EXPECT_EQ(f.read_real("tt", "t3_2", -1), 8);
  EXPECT_EQ(f.read_string("tt", "t0_7", ""), "old");
}

TEST_F(CatalogueTest, ListTitlesAreShaped) {
  storage().write_text("shareFile0/arb/1.ini", song_text("سلم", "عازف", 1, "Rast"));
  LoadPlaylistShare(app(), 0);
  IniFile f(storage(), list_file(0));
  // The expected text comes from the same shaping function, so this checks that titles are shaped
  // before they are stored, not how the shaping looks.
  EXPECT_EQ(f.read_string("tt", "t0_0", ""), adjust_arabic_text(std::string_view("سلم")));
  EXPECT_EQ(f.read_string("tt", "t1_0", ""), adjust_arabic_text(std::string_view("عازف")));
}

// Counts before "__" are numbered by position, and each number after it becomes a flag:
// "3,0,5__2,3" gives n1=3, n2=0, n3=5, not2=1 and not3=1. Text without its separator splits into
// two zeros, so "7__4" yields n1=0, n2=0 and a single not0, written twice.
TEST_F(CatalogueTest, LikeCountBodies) {
  struct Case {
    const char* body;
    std::vector<std::pair<const char*, double>> keys;  // -1: absent
  } cases[] = {
      {"3,0,5__2,3", {{"n1", 3}, {"n2", 0}, {"n3", 5}, {"n4", -1}, {"not2", 1}, {"not3", 1}, {"not1", -1}}},
      // Without "__" the body reads as "0" and "0"; no count from it is used.
      {"3,0,5", {{"n1", 0}, {"n2", 0}, {"n3", -1}, {"not0", 1}}},
      // A part with a single value reads as 0 and 0.
      {"7__4", {{"n1", 0}, {"n2", 0}, {"not0", 1}, {"not4", -1}}},
      {"3,0,5__", {{"n1", 3}, {"n3", 5}, {"not0", -1}}},
      {"3,0,5\n__2,4\n", {{"n3", 5}, {"not2", 1}, {"not4", 1}}},
      // Pieces that are not plain numbers: counts 0, sheet entries skipped.
      {"4,x,-2,1.5,6__2,a=b,[s],3 ,99999999999999",
       {{"n1", 4}, {"n2", 0}, {"n3", 0}, {"n4", 0}, {"n5", 6}, {"not2", 1}, {"nota=b", -1}}},
  };
  for (const auto& c : cases) {
    // The n9 key is not in any of the bodies, so it would survive only if new counts were merged
    // into the old file.
    storage().write_text(like_count_file(0), "[qq]\nn9=9\n");
    ASSERT_TRUE(store_like_counts(app(), c.body)) << c.body;
    EXPECT_EQ(qq("n9"), -1) << "the old file is replaced";
    for (const auto& [k, v] : c.keys) EXPECT_EQ(qq(k), v) << c.body << " " << k;
    IniFile f(storage(), like_count_file(0));
    // A piece such as "[s]" must not end up as a section of its own.
    ASSERT_EQ(f.doc().sections().size(), 1u) << c.body;
  }
}

// False tells the caller to ask again. The body has to be judged before the old file is replaced,
// or n1 would be lost; line breaks alone count as empty.
TEST_F(CatalogueTest, EmptyAndIOExceptionBodiesAskForARetryAndKeepTheFile) {
  for (const char* body : {"", "\n\n", "IOException", "IOException\n"}) {
    storage().write_text(like_count_file(0), "[qq]\nn1=4\n");
    EXPECT_FALSE(store_like_counts(app(), body)) << body;
    EXPECT_EQ(qq("n1"), 4);
  }
}

// TasCountry decides what tas0 means. In mode 1 it is a country and 0 lets all songs through; in
// mode 0 it is a maqam class and 0 is a class like the others, so only song 3 passes.
TEST_F(CatalogueTest, GridFiltersBySearchClassAndMode) {
  list_of({{"abc", 1, 4}, {"xbz", 2, 8}, {"abd", 1, 0}, {"qqq", 0, 4}});
  struct Case {
    int country_mode, cls;
    const char* search;
    std::vector<int> numbers;
  } cases[] = {
      {1, 0, "", {1, 2, 3, 4}}, {1, 1, "", {1, 3}},     {1, 2, "", {2}},
      {1, 0, "ab", {1, 3}},     {1, 1, "b", {1, 3}},    {1, 2, "a", {}},  // search and class must both match
      {1, 0, "nope", {}},       {0, 0, "", {3}},        {0, 4, "", {1, 4}},
      {0, 8, "", {2}},          {0, 4, "q", {4}},
  };
  for (const auto& c : cases) {
    app().TasCountry = c.country_mode;
    app().tas0 = c.cls;
    std::vector<int> got;
    // The number is the song's place in the whole list, not its row: the search "q" leaves one
    // row, numbered 4.
    for (const auto& r : refreshgrid(app(), c.search)) got.push_back(r.number);
    EXPECT_EQ(got, c.numbers) << c.country_mode << " " << c.cls << " " << c.search;
  }
}

TEST_F(CatalogueTest, GridColumnsAndSorting) {
  list_of({{"a", 0, 0}, {"b", 0, 0}, {"c", 0, 0}, {"d", 0, 0}});
  storage().write_text(like_count_file(0), "[qq]\nn1=2\nn2=9\nn3=2\nnot3=1\nnot4=1\n");
  storage().write_text(like_press_file(0), "[pp]\nl2=1\n");
  // not4=1 alone would give song 4 the value 1, as for song 3. The stored sheet raises it to 2.
  storage().write_text(notat_file(0, 4), "jpg");
  app().labsel = 1;
  LabGrid g = refreshgrid(app(), "");
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[0].number, 2);  // most likes first
  EXPECT_EQ(g[0].liked, 1);
  EXPECT_EQ(g[1].number, 1);  // equal counts keep ascending numbers
  EXPECT_EQ(g[2].number, 3);
  EXPECT_EQ(g[2].notat, 1);
  EXPECT_EQ(g[3].number, 4);
  EXPECT_EQ(g[3].likes, 0);   // beyond the counts: 0
  EXPECT_EQ(g[3].notat, 2);   // downloaded
  // Mode 0 puts the same grid back in song number order, in place.
  sort_grid(g, 0);
  EXPECT_EQ(g[0].number, 1);
  EXPECT_EQ(g[3].number, 4);
}

TEST_F(CatalogueTest, DamagedListFileGivesASafeGrid) {
  storage().write_text(list_file(0), "[tt]\nmaxmax0=-5\n");
  EXPECT_TRUE(refreshgrid(app(), "").empty());
  // 1e300 fits no integer type, and converting it unchecked is undefined in C++, so the value has
  // to be limited while it is still a double.
  storage().write_text(list_file(0), "[tt]\nmaxmax0=1e300\n");
  EXPECT_LE(refreshgrid(app(), "").size(), static_cast<size_t>(kMaxLibrarySongs));
  storage().write_text(list_file(0), "[tt]\nmaxmax0=abc\n");
  EXPECT_TRUE(refreshgrid(app(), "").empty());
  EXPECT_EQ(like_count_form(app()), "hash=12345&limit=0&onlinee=0");
}

}  // namespace
}  // namespace mk::test
