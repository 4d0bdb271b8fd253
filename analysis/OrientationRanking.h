#pragma once
// Turning the three cost lists of an orientation evaluation into one score
// per candidate and a rank. Lower costs are better in every criterion.
#include <vector>

namespace ranking {

// The smallest value, the search starting from the first (0 for none).
double getMinValue_vector(std::vector<double> values);
// The largest value, the search starting from 0 (costs are never negative).
double getMaxValue_vector(std::vector<double> values);
// Cheapest 1.1, dearest 0.1, linear between; all 0 when every value is equal.
std::vector<double> calLinearNormalizationInverse(std::vector<double> values);
// The non-inverted twin: cheapest 0.1, dearest 1.1.
std::vector<double> calLinearNormalization(std::vector<double> values);
// Population standard deviation; 0 for an empty list.
double getStandardDeviation(std::vector<double> values);
// N(i) x sigma(N): a criterion's bar height per candidate.
std::vector<double> weightedTerms(const std::vector<double>& normalized);
// (T_A + T_B + T_C) / 3 per candidate.
std::vector<double> evaluationIndices(const std::vector<double>& termsA, const std::vector<double>& termsB,
                                      const std::vector<double>& termsC);
// 1 + the position of the first equal score in descending order; equal
// scores share a rank. A score that is not a number ranks after all others.
std::vector<int> ranks(std::vector<double> scores);

} // namespace ranking
