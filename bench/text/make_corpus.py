#!/usr/bin/env python3
"""Writes corpus.txt: song titles, performer names and sung-text lines in
Arabic and in mixed Arabic and Latin, the kind of texts the app shapes.
Deterministic: the same file comes out on every run."""
import random
from pathlib import Path

WORDS = """
حب حبيبي قلبي عيون عينيك ليل ليلة يا يا ليل يا عين سهر شوق أشواق هوى غرام
نار دموع فرح حزن أمل وطن بلادي شمس قمر نجوم سما بحر موج ورد زهر ياسمين
عمري روحي حياتي زمان أيام سنين لحظة وعد وداع لقاء فراق غربة حنين ذكرى
الحب القلب العيون الليل القمر الشمس البحر الورد الهوى الدنيا الأيام الزمان
أنا أنت إنت انتي هو هي نحن إحنا معاك معك عليك إليك بيك فيك منك لك لي
كل مرة تاني أول آخر وحدي لوحدي بعيد قريب جميل حلو حلوة غالي غالية
سلام سلامي أهلا مرحبا صباح مساء الخير النور فجر غروب ربيع شتاء صيف خريف
بحبك أحبك بحبك وحشتني اشتقت نسيت تذكر ارجع تعال خليك استنى قول قولي
سامحني صدقني اسمعني شوفني ضمني لا تروح ما تروح مش قادر ما بقدر
لأ لأنه الأمل الإنسان الآن آه آخ إلى إذا أين أنتم لآخر الأحلام الأغاني
موسيقى لحن غنوة أغنية طرب مقام نغم عود ناي قانون رق طبلة إيقاع
"""

PEOPLE = """
أم كلثوم|فيروز|عبد الحليم حافظ|محمد عبد الوهاب|وديع الصافي|صباح فخري|ناظم الغزالي
وردة|نجاة الصغيرة|فريد الأطرش|أسمهان|ملحم بركات|ماجدة الرومي|كاظم الساهر
عمرو دياب|نانسي عجرم|إليسا|محمد منير|راغب علامة|وائل كفوري|شيرين|ميادة الحناوي
زياد الرحباني|مارسيل خليفة|لطفي بوشناق|عبادي الجوهر|محمد عبده|طلال مداح
"""

LATIN_PEOPLE = ["Fairuz", "Oum Kalthoum", "Amr Diab", "Nancy Ajram", "Kadim Al Sahir",
                "Marcel Khalife", "Elissa", "Mohamed Mounir", "Wael Kfoury", "Sherine"]
LATIN_TAGS = ["live", "remix", "cover", "piano", "oud", "acoustic", "instrumental",
              "version 2", "karaoke", "original"]
MAQAMAT = ["راست", "بياتي", "سيكاه", "صبا", "عجم", "نهاوند", "حجاز", "كرد"]
COUNTRIES = ["مصر", "لبنان", "سوريا", "العراق", "الأردن", "فلسطين", "تونس", "المغرب",
             "السعودية", "الكويت", "الإمارات", "الجزائر", "ليبيا", "اليمن", "السودان"]


def main() -> None:
    rng = random.Random(2024)
    words = WORDS.split()
    people = [p.strip() for p in PEOPLE.replace("\n", "|").split("|") if p.strip()]

    def phrase(lo: int, hi: int) -> str:
        return " ".join(rng.choice(words) for _ in range(rng.randint(lo, hi)))

    patterns = [
        lambda: phrase(1, 4),                                         # a title
        lambda: f"{phrase(1, 3)} - {rng.choice(people)}",              # title - singer
        lambda: f"{phrase(1, 3)} ({rng.choice(LATIN_TAGS)})",          # title (tag)
        lambda: f"{rng.choice(LATIN_PEOPLE)} - {phrase(1, 3)}",        # Latin singer
        lambda: f"{phrase(1, 3)} {rng.randint(1, 2023)}",              # with a year
        lambda: f"مقام {rng.choice(MAQAMAT)} - {phrase(1, 2)}",        # maqam exercise
        lambda: f"{rng.choice(people)} ({rng.choice(COUNTRIES)})",     # performer (country)
        lambda: phrase(5, 12),                                         # a sung line
        lambda: phrase(5, 10) + " " + phrase(3, 6),                    # a long sung line
        lambda: f"{phrase(2, 5)} {rng.choice(LATIN_TAGS)} {phrase(1, 3)}",  # mixed line
        lambda: f"Track {rng.randint(1, 99)}: {phrase(1, 4)}",
        lambda: f"  {phrase(2, 4)}  ",                                 # padded line
    ]
    weights = [12, 10, 6, 6, 4, 4, 6, 20, 12, 8, 4, 2]
    lines = [rng.choices(patterns, weights)[0]() for _ in range(4000)]
    Path(__file__).with_name("corpus.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
