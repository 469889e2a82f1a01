#include "settings_store/MdlINIReader.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>

// The robot settings reader takes a few hundred keys from Robotic.ini one ReadIniString at a time,
// each opening and scanning the file, after every login and whenever its window loads; the history
// files are read whenever a scrip is added to the trade manager.

namespace {

constexpr int kSections = 12;
constexpr int kKeysPerSection = 25;

// A file shaped like Robotic.ini: a dozen sections of 25 keys each, about 300 values.
QString makeRoboticIni(const QTemporaryDir& dir) {
    const QString path = dir.path() + QStringLiteral("/Robotic.ini");
    QByteArray text;
    for (int s = 0; s < kSections; ++s) {
        text += "[SECTION " + QByteArray::number(s) + " SETTINGS]\r\n";
        for (int k = 0; k < kKeysPerSection; ++k)
            text +=
                "Setting Key " + QByteArray::number(k) + "=" + QByteArray::number(s * 1000 + k) + ".25\r\n";
        text += "\r\n";
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
    return path;
}

void BM_Read200KeysOfRoboticIni(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeRoboticIni(dir);
    QStringList sections, keys;
    for (int i = 0; i < 200; ++i) {
        sections << QStringLiteral("section %1 settings").arg(i % kSections);
        keys << QStringLiteral("SETTING KEY %1").arg(i % kKeysPerSection);
    }
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(
                zentor::MdlINIReader::ReadIniString(sections[i], keys[i], path, QString()));
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Read200KeysOfRoboticIni)->Unit(benchmark::kMillisecond);

void BM_WriteOneKeyOfRoboticIni(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeRoboticIni(dir);
    std::int32_t v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zentor::MdlINIReader::WriteIniValue(
            QStringLiteral("SECTION 6 SETTINGS"), QStringLiteral("Setting Key 12"), ++v, path));
    }
}
BENCHMARK(BM_WriteOneKeyOfRoboticIni)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
