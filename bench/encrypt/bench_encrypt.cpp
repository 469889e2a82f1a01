/*
 * Times SHA-256 over a short text and a 64 KiB one, and Base64 in both directions. Inputs are
 * built before each timed loop, and results pass through DoNotOptimize so the compiler keeps the
 * work.
 */
#include "components/services/encrypt/Base64.h"
#include "components/services/encrypt/SHA256.h"

#include <benchmark/benchmark.h>

// A broker login hashes one or two short credential texts; the 64 KiB cases show the cost per
// byte of the hash and of the Base64 conversions.

namespace {

QByteArray sampleBytes(qsizetype n) {
    QByteArray bytes(n, Qt::Uninitialized);
    // An odd multiplier makes 256 consecutive bytes take each value once: 7, 138, 13 (269 & 0xFF)
    // and so on, the same in each run.
    for (qsizetype i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

void BM_SHA256_LoginText(benchmark::State& state) {
    const zentor::SHA256 sha;
    const QString text =
        QStringLiteral("AB1234|k3y-0f-the-trader-api-2f9a7c") + QStringLiteral("req-code-778812secret");
    for (auto _ : state) benchmark::DoNotOptimize(sha.Digest(text));
}
BENCHMARK(BM_SHA256_LoginText);

void BM_SHA256_64KiB(benchmark::State& state) {
    const zentor::SHA256 sha;
    const QString text = QString::fromLatin1(sampleBytes(64 * 1024));
    for (auto _ : state) benchmark::DoNotOptimize(sha.Digest(text));
    // Counts characters of the text, not bytes of an encoded form.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_SHA256_64KiB);

void BM_Base64Encode_64KiB(benchmark::State& state) {
    zentor::Base64 b64;
    b64.setBytBuffer(sampleBytes(64 * 1024));
    for (auto _ : state) {
        b64.Base64Encode();
        benchmark::DoNotOptimize(b64.Base64Buf().size());
    }
    state.SetBytesProcessed(state.iterations() * 64 * 1024);
}
BENCHMARK(BM_Base64Encode_64KiB);

void BM_Base64Decode_64KiB(benchmark::State& state) {
    zentor::Base64 b64;
    b64.setBytBuffer(sampleBytes(64 * 1024));
    // Encoded once outside the loop, so only decoding is timed.
    b64.Base64Encode();
    for (auto _ : state) {
        b64.Base64Decode();
        benchmark::DoNotOptimize(b64.bytBuffer().size());
    }
    // Counts decoded bytes, not the longer Base64 text, so the rate compares with encoding.
    state.SetBytesProcessed(state.iterations() * 64 * 1024);
}
BENCHMARK(BM_Base64Decode_64KiB);

}  // namespace

BENCHMARK_MAIN();
