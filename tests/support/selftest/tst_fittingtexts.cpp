#include "FittingTexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// The check the window tests run at their screenshots finds texts wider than their widgets.
class TstFittingTexts : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatIsCut()
    {
        QWidget window;
        auto *fits = new QLabel(u"Zaměstnanci"_s, &window);
        auto *cut = new QLabel(u"Zaměstnanci"_s, &window);
        auto *wrapped = new QLabel(u"Zaměstnanci a cizí strávníci"_s, &window);
        wrapped->setWordWrap(true);
        auto *button = new QPushButton(u"Uložení a tisk účtenky"_s, &window);
        auto *box = new QCheckBox(u"Vynechat strávníky s chybným osobním číslem"_s, &window);
        fits->setGeometry(0, 0, 300, 20);
        cut->setGeometry(0, 20, 30, 20);
        wrapped->setGeometry(0, 40, 30, 60);
        button->setGeometry(0, 100, 40, 24);
        box->setGeometry(0, 130, 60, 20);
        window.resize(320, 200);
        window.show();
        const QStringList found = ClippedTexts(&window);
        QCOMPARE(found.size(), 3);
        QVERIFY(found.at(0).startsWith(u"QLabel „Zaměstnanci“"_s));
        QVERIFY(found.at(1).startsWith(u"QPushButton"_s));
        QVERIFY(found.at(2).startsWith(u"QCheckBox"_s));
        cut->resize(300, 20);
        button->resize(300, 24);
        box->resize(box->sizeHint());
        QCOMPARE(ClippedTexts(&window), QStringList());
    }

    // The spelling check finds the known misspellings in what a window shows, generated texts
    // included, and lets the right forms pass.
    void findsWhatIsMisspelled()
    {
        QWidget window;
        window.setWindowTitle(u"Údaje"_s);
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QPushButton(u"Nasledující - >>"_s);
        auto *date = new QLabel(u"Do konce měsíce leden 2027, nejpozději 14.prosince 2026"_s);
        auto *right = new QLabel(u"Do konce měsíce ledna 2027, nejpozději 14. prosince 2026, "
                                 "září 2026"_s);
        for (QWidget *widget : {static_cast<QWidget *>(button), static_cast<QWidget *>(date),
                                static_cast<QWidget *>(right)})
            layout->addWidget(widget);
        window.show();
        const QStringList found = MisspelledTexts(&window);
        QCOMPARE(found.size(), 3);
        QVERIFY2(found.at(0).contains(u"(správně „Následující“)"_s), qPrintable(found.join(u'\n')));
        QVERIFY2(found.at(1).contains(u"„14.prosince“"_s), qPrintable(found.join(u'\n')));
        QVERIFY2(found.at(2).contains(u"„měsíce leden“"_s), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(TstFittingTexts)
#include "tst_fittingtexts.moc"
