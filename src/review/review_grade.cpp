/*
 * Turns an attempt's counts into a grade, and a grade into its Japanese name. GradeOf walks a
 * constant table from the top and stops at the first rule that holds, so a rule may rely on those
 * above it having failed.
 */
#include "review/review_grade.h"

#include <array>

namespace {

struct GradeRule {
    bool (*holds)(const Attempt&);
    ReviewGrade grade;
};

// More than one miss per 20 letters: the sentence was not heard.
constexpr int kLettersPerForgivenMiss = 20;

// Order matters: the last rule does not test misses or hints because the rule before it has caught
// them. With 40 letters, 2 misses give 40 > 40, which fails, so the grade is Hard; 3 misses give
// 60 > 40, so Again.
constexpr std::array kGradeRules = {
    GradeRule{[](const Attempt& a) { return !a.finished; }, ReviewGrade::Again},
    GradeRule{[](const Attempt& a) { return a.misses * kLettersPerForgivenMiss > a.letters; },
              ReviewGrade::Again},
    GradeRule{[](const Attempt& a) { return a.misses > 0 || a.hints > 0 || a.wordsPlayed > 0; },
              ReviewGrade::Hard},
    GradeRule{[](const Attempt& a) {
                  // 40 letters must be typed within 20 seconds.
                  return a.plays <= 1 && a.seconds <= a.letters * kEasySecondsPerLetter;
              },
              ReviewGrade::Easy},
};

} // namespace

ReviewGrade GradeOf(const Attempt& attempt) {
    for (const GradeRule& rule : kGradeRules) {
        if (rule.holds(attempt)) return rule.grade;
    }
    return ReviewGrade::Good;
}

QString GradeName(ReviewGrade grade) {
    switch (grade) {
    case ReviewGrade::Again:
        return QStringLiteral("もう一度");
    case ReviewGrade::Hard:
        return QStringLiteral("難しい");
    case ReviewGrade::Good:
        return QStringLiteral("良い");
    case ReviewGrade::Easy:
        return QStringLiteral("簡単");
    }
    return {};
}
