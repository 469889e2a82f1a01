// What the broker held at the last quit, kept for a run started again the same day.

#include "trademanager/HeldAtQuit.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace zentor::test {
namespace {

TEST(HeldAtQuit, KeptForTheSameDayOnlyAndGoneWhenNothingIsHeld) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AtTheBrokerAtQuit.txt"));
    const QDate day(2026, 12, 14);
    const QStringList held{QStringLiteral("Position at the broker: BUY NIFTY26DECFUT 50"),
                           QStringLiteral("Order working: SELL NIFTY26DECFUT 50")};
    EXPECT_TRUE(HeldAtLastQuit(path, day).isEmpty());  // no file

    RememberHeldAtQuit(path, day, held);
    EXPECT_EQ(HeldAtLastQuit(path, day), held);
    EXPECT_TRUE(HeldAtLastQuit(path, day.addDays(1)).isEmpty());  // yesterday's quit says nothing today

    // A later quit with nothing at the broker leaves nothing to tell.
    RememberHeldAtQuit(path, day, {});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(HeldAtLastQuit(path, day).isEmpty());

    // A file that is not of this shape tells nothing.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a day\nPosition at the broker: BUY X 1\n");
    broken.close();
    EXPECT_TRUE(HeldAtLastQuit(path, day).isEmpty());
}

}  // namespace
}  // namespace zentor::test
