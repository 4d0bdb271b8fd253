/*
 * Turns cost lists into scores and ranks with functions that keep no state. A list is normalised,
 * weighted by its own standard deviation, averaged with the other criteria per candidate, and the
 * averages are ranked with the highest first.
 */
#include "analysis/OrientationRanking.h"

#include <algorithm>
#include <cmath>

namespace ranking {

double getMinValue_vector(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    double m = values.front();
    for (double v : values)
        if (v < m)
            m = v;
    return m;
}

double getMaxValue_vector(std::vector<double> values)
{
    double m = 0.0;
    for (double v : values)
        if (v > m)
            m = v;
    return m;
}

std::vector<double> calLinearNormalizationInverse(std::vector<double> values)
{
    const double min = getMinValue_vector(values), max = getMaxValue_vector(values);
    std::vector<double> out(values.size(), 0.0);
    // Equal bounds would divide by zero, so the zeros stay. Otherwise costs 10, 20, 30 give 1.1,
    // 0.6, 0.1; the added 0.1 keeps the dearest above zero.
    if (min != max)
        for (size_t i = 0; i < values.size(); ++i)
            out[i] = (1.0 - (values[i] - min) / (max - min)) + 0.1;
    return out;
}

std::vector<double> calLinearNormalization(std::vector<double> values)
{
    const double min = getMinValue_vector(values), max = getMaxValue_vector(values);
    std::vector<double> out(values.size(), 0.0);
    if (min != max)
        for (size_t i = 0; i < values.size(); ++i)
            out[i] = (values[i] - min) / (max - min) + 0.1;
    return out;
}

double getStandardDeviation(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    double mean = 0.0;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    double sum = 0.0;
    for (double v : values)
        sum += (v - mean) * (v - mean);
    return std::sqrt(sum / double(values.size()));
}

std::vector<double> weightedTerms(const std::vector<double>& normalized)
{
    const double sigma = getStandardDeviation(normalized);
    std::vector<double> out(normalized.size());
    for (size_t i = 0; i < normalized.size(); ++i)
        out[i] = normalized[i] * sigma;
    return out;
}

std::vector<double> evaluationIndices(const std::vector<double>& termsA, const std::vector<double>& termsB,
                                      const std::vector<double>& termsC)
{
    // The shortest list sets the length, so no index runs past an end.
    const size_t n = std::min({termsA.size(), termsB.size(), termsC.size()});
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = (termsA[i] + termsB[i] + termsC[i]) / 3.0;
    return out;
}

std::vector<int> ranks(std::vector<double> scores)
{
    std::vector<double> sorted = scores;
    // Comparisons with NaN are false, which would break the ordering the sort relies on, so NaN is
    // explicitly placed last.
    std::stable_sort(sorted.begin(), sorted.end(), [](double l, double r) {
        if (std::isnan(l) || std::isnan(r))
            return !std::isnan(l) && std::isnan(r);
        return l > r;
    });
    std::vector<int> out(scores.size(), 0);
    for (size_t j = 0; j < scores.size(); ++j) {
        for (size_t k = 0; k < sorted.size(); ++k) {
            // The first match gives ties the same rank and leaves a gap after them: 0.3, 0.5, 0.3,
            // 0.1 rank 2, 1, 2, 4. NaN never equals itself, hence the separate test.
            if (sorted[k] == scores[j] || (std::isnan(sorted[k]) && std::isnan(scores[j]))) {
                out[j] = int(k) + 1;
                break;
            }
        }
    }
    return out;
}

} // namespace ranking
