#include "TProgramDatabase.h"
#include "base/TWebCredentials.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"
#include "prices/TKonto.h"
#include "web/TWebApp.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// The month's order page of a canteen like the demo one (lunch 1 and lunch 2 of one slot with a
// subsidised and a full price, a snack served on Mondays, categories of pupils, staff, outsiders
// and one with a monthly allowance), driven through the web's request handler: what each button
// says it costs is what the account loses when it is pressed; a further piece of one course is
// confirmed first; a closed day takes cancellations only; courses by their names and only on
// the days the menu serves them.
class TstWebOrders : public QObject
{
    Q_OBJECT

private:
    struct TPage
    {
        int status = 0;
        QString location;
        QString body;
    };

    // One button of a day: its value ("day:course:pieces…"), its sign and the amount it says a
    // press costs (a refund negative), in hellers.
    struct TButton
    {
        QString value;
        int courseId = 0;
        bool plus = false;
        qint64 shown = 0;
    };

    TPage Call(const QByteArray &method, const QString &target, const QString &form = {},
               const QByteArray &session = {})
    {
        TWebApp::TRequest request;
        request.method = method;
        const QUrl url(target);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        request.form = QUrlQuery(form);
        request.address = u"127.0.0.1"_s;
        request.host = "localhost";
        if (!session.isEmpty())
            request.cookies.insert(TWebApp::CookieName, session);
        const TWebApp::TResponse response = m_app->Handle(request);
        TPage page;
        page.status = response.status;
        for (const auto &[name, value] : response.headers) {
            if (name == "Location")
                page.location = QString::fromUtf8(value);
        }
        page.body = QString::fromUtf8(response.body);
        return page;
    }

    QByteArray LogIn(const QString &name, const QString &password)
    {
        TWebApp::TRequest request;
        request.method = "GET";
        request.path = u"/prihlaseni"_s;
        request.address = u"127.0.0.1"_s;
        const TWebApp::TResponse form = m_app->Handle(request);
        QByteArray token;
        for (const auto &[header, value] : form.headers) {
            if (header == "Set-Cookie")
                token = value.mid(value.indexOf('=') + 1,
                                  value.indexOf(';') - value.indexOf('=') - 1);
        }
        request.method = "POST";
        request.cookies.insert(TWebApp::LoginCookieName, token);
        request.form = QUrlQuery(
            u"csrf=%1&jmeno=%2&heslo=%3"_s.arg(QString::fromLatin1(token), name, password));
        const TWebApp::TResponse answer = m_app->Handle(request);
        for (const auto &[header, value] : answer.headers) {
            if (header == "Set-Cookie" && value.startsWith(TWebApp::CookieName))
                return value.mid(value.indexOf('=') + 1,
                                 value.indexOf(';') - value.indexOf('=') - 1);
        }
        return {};
    }

    static QString Csrf(const QString &page)
    {
        static const QRegularExpression field(u"name=\"csrf\" value=\"([0-9a-f]+)\""_s);
        return field.match(page).captured(1);
    }

    // "78,00 Kč", "+0,00 Kč", "−78,00 Kč" (the last number of the text) in hellers.
    static qint64 Hellers(const QString &text, bool *found = nullptr)
    {
        static const QRegularExpression money(
            u"([+−-]?)(\\d[\\d\\x{a0} ]*),(\\d\\d)\\x{a0}?\\s?Kč"_s);
        QRegularExpressionMatch last;
        for (const QRegularExpressionMatch &match : money.globalMatch(text))
            last = match;
        if (found)
            *found = last.hasMatch();
        if (!last.hasMatch())
            return 0;
        QString whole = last.captured(2);
        whole.remove(QChar(0xa0)).remove(u' ');
        const qint64 hellers = whole.toLongLong() * 100 + last.captured(3).toLongLong();
        return last.captured(1).isEmpty() || last.captured(1) == u"+"_s ? hellers : -hellers;
    }

    static QString Section(const QString &page, int day)
    {
        const qsizetype from = page.indexOf(u"id=\"d%1\""_s.arg(day));
        if (from < 0)
            return {};
        return page.mid(from, page.indexOf(u"</section>"_s, from) - from);
    }

    // The buttons of the day's section with what each says a press costs: a "+" the price
    // beside it, a "−" the refund its title names.
    static QList<TButton> Buttons(const QString &section)
    {
        static const QRegularExpression row(u"<tr>(.*?)</tr>"_s);
        static const QRegularExpression price(u"<td class=\"cena\">(.*?)</td>"_s);
        static const QRegularExpression button(
            u"<button name=\"z\" value=\"([^\"]+)\" title=\"([^\"]*)\"[^>]*>([^<]*)</button>"_s);
        QList<TButton> buttons;
        for (const QRegularExpressionMatch &r : row.globalMatch(section)) {
            const QString cells = r.captured(1);
            const QString cena = price.match(cells).captured(1);
            for (const QRegularExpressionMatch &b : button.globalMatch(cells)) {
                TButton found;
                found.value = b.captured(1);
                found.courseId = found.value.section(u':', 1, 1).toInt();
                found.plus = b.captured(3) == u"+"_s;
                bool said = false;
                found.shown = found.plus ? Hellers(cena, &said) : -Hellers(b.captured(2), &said);
                if (!said)
                    found.shown = 999999;
                buttons.append(found);
            }
        }
        return buttons;
    }

    static std::optional<qint64> Balance(int boarderId, const QString &mainSet)
    {
        TKonto account(mainSet);
        const auto balance = account.AccountBalance(boarderId);
        if (!balance)
            return std::nullopt;
        return qRound64(*balance * 100);
    }

    // The boarder's orders as the desk types them ("7:1x2,7:3x1": day, course, pieces of
    // December 2026), saved and split as the desk saves them.
    void Start(int boarderId, const QString &orders)
    {
        QVERIFY(ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Stravnik_Id = %0:d"_s, {boarderId})
                >= 0);
        if (orders.isEmpty())
            return;
        TObjednavky desk(m_db.MainSetFile());
        QVERIFY(desk.Load(boarderId, 1, QDate(2026, 12, 1), false));
        TObjednavkyList typed;
        typed.Resize(int(desk.Columns().size()));
        for (const QString &cell : orders.split(u',')) {
            const int day = cell.section(u':', 0, 0).toInt();
            const int course = cell.section(u':', 1).section(u'x', 0, 0).toInt();
            int column = -1;
            for (int i = 0; i < desk.Columns().size(); ++i)
                if (desk.Columns().at(i).courseId == course)
                    column = i;
            QVERIFY2(column >= 0, qPrintable(cell));
            QVERIFY(typed.Record(column, day, cell.section(u'x', 1)));
        }
        QCOMPARE(desk.Save(typed, TObjednavky::Ordered, nullptr), 0);
    }

    static QString Pieces(int boarderId, const QString &day)
    {
        return TSQLFuncions().FirstText(
            FormatSql(u"SELECT IFNULL(GROUP_CONCAT(CONCAT(Chod_Id, 'x', Kusu) ORDER BY Chod_Id), "
                      "'') FROM tobjednavky WHERE Stravnik_Id = %0:d AND Datum = '%1:s'"_s,
                      {boarderId, day}));
    }

    // The notice the page tells, read from where it stands: inside the day's section or at the
    // top (day 0).
    static QString Notice(const QString &page, int day)
    {
        const QString area = day > 0 ? Section(page, day) : page.left(page.indexOf(u"<section"_s));
        const qsizetype at = area.indexOf(u"role=\"status\">"_s);
        return at < 0 ? QString() : area.mid(at + 14, area.indexOf(u"</p>"_s, at) - at - 14);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, CisloChodu, "
                "SymbolTerminalu, TypChodu, ZobrazitChod) VALUES "
                "(1, 'Oběd 1', 'O1', 1, 1, 'O', 1, 1), (2, 'Oběd 2', 'O2', 2, 2, 'O', 1, 1), "
                "(3, 'Přesnídávka', 'PR', 3, 1, 'S', 2, 1), (5, 'Polévka', 'PO', 0, 0, '', 4, 1)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                "(1, 'Žáci 7–10 let', 1, 0), (4, 'Zaměstnanci', 1, 0), "
                "(5, 'Cizí strávníci', 0, 0), (6, 'Dotace na měsíc', 2, 1)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, "
                "PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
                "(1, 1, '2026-01-01', 1, 1, 29, 78), (1, 2, '2026-01-01', 1, 1, 29, 78), "
                "(1, 3, '2026-01-01', 1, 1, 12, 25), (4, 1, '2026-01-01', 1, 1, 45, 89), "
                "(4, 2, '2026-01-01', 1, 1, 45, 89), (5, 1, '2026-01-01', 0, 1, 95, 95), "
                "(5, 2, '2026-01-01', 0, 1, 95, 95), (6, 1, '2026-01-01', 1, 2, 29, 78), "
                "(6, 2, '2026-01-01', 1, 2, 29, 78)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                "StravnikLoginName, defaultVydejna) VALUES (1, 'Nováková', 'Eliška', 'zak', 1), "
                "(2, 'Svoboda', 'Petr', 'ucitel', 1), (3, 'Dvořák', 'Jan', 'host', 1), "
                "(4, 'Černá', 'Anna', 'mesic', 1), (5, 'Malý', 'Ondřej', 'narok', 1)"_s,
                u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id, "
                "StravnikVarSymbol) VALUES (1, '2026-01-01', 1, '101'), "
                "(2, '2026-01-01', 4, '102'), (3, '2026-01-01', 5, '103'), "
                "(4, '2026-01-01', 6, '104'), (5, '2026-01-01', 1, '105')"_s,
                // An imported entitlement of two subsidised meals in December for boarder 5.
                u"INSERT INTO timport (StravnikVarSymbol, Pocet, DatumOd, DatumDo) VALUES "
                "('00105', 2, '2026-12-01', '2026-12-31')"_s,
                // December's menu: the soup and both lunches every working day, the snack
                // on Mondays.
                u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) "
                "SELECT '2026-12-01' + INTERVAL s.seq DAY, c.Chod_Id, CONCAT('Jídlo ', "
                "c.Chod_Id, ' dne ', s.seq + 1), 1, 1, c.Chod_Id FROM seq_0_to_30 s "
                "JOIN tchody c ON c.Chod_Id IN (1, 2, 5) OR (c.Chod_Id = 3 AND "
                "WEEKDAY('2026-12-01' + INTERVAL s.seq DAY) = 0) "
                "WHERE WEEKDAY('2026-12-01' + INTERVAL s.seq DAY) < 5"_s})
            >= 0);
        for (const QString &login : {u"zak"_s, u"ucitel"_s, u"host"_s, u"mesic"_s, u"narok"_s})
            QCOMPARE(ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikPassword = '%0:s' WHERE "
                                "StravnikLoginName = '%1:s'"_s,
                                {TWebCredentials::Hash(u"heslo-"_s + login), login}),
                     1);
        TWebApp::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        context.source = TWebApp::EnsureSource();
        context.clock = [this] { return m_now; };
        m_app = std::make_unique<TWebApp>(context);
    }

    void cleanupTestCase()
    {
        m_app.reset();
        TDbConnection::SetProgram(nullptr);
    }

    void init() { m_now = QDateTime(QDate(2026, 11, 30), QTime(10, 0)); }

    // Every button of a day, pressed from the same orders each time: the account changes by
    // exactly what the page said beside it (a "−" by the refund its title names), through the
    // confirmation a further piece of one course asks for. The amounts expected are the split's
    // ("1+78": course 1's "+" costs 78 Kč, "1-29": its "−" returns 29 Kč).
    void pricesAreWhatAPressCosts_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("boarder");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pupil, nothing ordered")
            << u"zak"_s << 1 << 7 << QString() << u"1+29 2+29 3+12"_s;
        // The day's one subsidised piece is taken: a further lunch and the snack are full ones.
        QTest::newRow("pupil, lunch 1")
            << u"zak"_s << 1 << 7 << u"7:1x1"_s << u"1-29 1+78 2+0 3+25"_s;
        QTest::newRow("pupil, two of lunch 1 and the snack")
            << u"zak"_s << 1 << 7 << u"7:1x2,7:3x1"_s << u"1-78 1+78 2+-78 3-25 3+25"_s;
        QTest::newRow("staff, lunch 2")
            << u"ucitel"_s << 2 << 8 << u"8:2x1"_s << u"1+0 2-45 2+89"_s;
        QTest::newRow("outsider, not subsidised")
            << u"host"_s << 3 << 8 << u"8:1x1"_s << u"1-95 1+95 2+0"_s;
        // Two subsidised pieces a month, taken by the days first in the month: an earlier day
        // pushes a later one to the full price.
        QTest::newRow("monthly allowance, later days ordered")
            << u"mesic"_s << 4 << 14 << u"21:1x1,22:1x1"_s << u"1+78 2+78"_s;
        QTest::newRow("monthly allowance, the day too")
            << u"mesic"_s << 4 << 14 << u"14:1x1,21:1x1,22:1x1"_s << u"1-78 1+78 2+0"_s;
        // The entitlement's two subsidised meals are used up earlier in the month: the day's
        // first lunch is a full one; cancelling an earlier one returns its 29 Kč and the full
        // price a later day paid above it.
        QTest::newRow("entitlement used up")
            << u"narok"_s << 5 << 7 << u"2:1x1,3:1x1"_s << u"1+78 2+78 3+25"_s;
        QTest::newRow("entitlement, an earlier day cancelled")
            << u"narok"_s << 5 << 2 << u"2:1x1,3:1x1,7:1x1"_s << u"1-78 1+78 2+0"_s;
    }
    void pricesAreWhatAPressCosts()
    {
        QFETCH(QString, login);
        QFETCH(int, boarder);
        QFETCH(int, day);
        QFETCH(QString, orders);
        QFETCH(QString, expected);
        const QString dayText = QDate(2026, 12, day).toString(Qt::ISODate);
        const QByteArray session = LogIn(login, u"heslo-"_s + login);
        QVERIFY(!session.isEmpty());
        Start(boarder, orders);
        const QString page = Call("GET", u"/mesic?m=2026-12"_s, {}, session).body;
        const QList<TButton> buttons = Buttons(Section(page, day));
        QStringList said;
        for (const TButton &button : buttons)
            said.append(u"%1%2%3"_s.arg(button.courseId)
                            .arg(button.plus ? u"+"_s : u"-"_s)
                            .arg(QString::number(double(button.plus ? button.shown : -button.shown)
                                                 / 100)));
        QCOMPARE(said.join(u' '), expected);
        const QString csrf = Csrf(page);
        for (const TButton &button : buttons) {
            Start(boarder, orders);
            const std::optional<qint64> before = Balance(boarder, m_db.MainSetFile());
            QVERIFY(before);
            TPage answer = Call("POST", u"/objednavka"_s,
                                u"m=2026-12&z=%1&csrf=%2"_s.arg(button.value, csrf), session);
            const int wanted = button.value.section(u':', 2, 2).toInt();
            const int had = Pieces(boarder, dayText)
                                .split(u',')
                                .filter(QRegularExpression(u"^%1x"_s.arg(button.courseId)))
                                .value(0)
                                .section(u'x', 1)
                                .toInt();
            if (button.plus && wanted >= 2) {
                // A further piece: asked first, nothing written until the parent says yes, at the
                // price the page said.
                QCOMPARE(answer.status, 200);
                QVERIFY2(answer.body.contains(u"Objednat další kus?"_s), qPrintable(answer.body));
                QCOMPARE(Balance(boarder, m_db.MainSetFile()), before);
                static const QRegularExpression stated(u"<strong>([^<]*Kč)</strong>"_s);
                QCOMPARE(Hellers(stated.match(answer.body).captured(1)), button.shown);
                static const QRegularExpression hidden(
                    u"<input type=\"hidden\" name=\"(\\w+)\" value=\"([^\"]*)\">"_s);
                QUrlQuery confirmed;
                for (const QRegularExpressionMatch &field : hidden.globalMatch(answer.body))
                    confirmed.addQueryItem(field.captured(1), field.captured(2));
                QVERIFY(confirmed.hasQueryItem(u"potvrzeno"_s));
                answer = Call("POST", u"/objednavka"_s, confirmed.toString(QUrl::FullyEncoded),
                              session);
            }
            QCOMPARE(answer.status, 303);
            const QString notice = Notice(Call("GET", answer.location, {}, session).body, day);
            QVERIFY2(notice.startsWith(u"Uloženo"_s) || notice.startsWith(u"Odhlášeno"_s),
                     qPrintable(button.value + u" → "_s + notice));
            const std::optional<qint64> after = Balance(boarder, m_db.MainSetFile());
            QVERIFY(after);
            QVERIFY2(*before - *after == button.shown,
                     qPrintable(u"%1 (from %2 pieces): shown %3, charged %4"_s.arg(button.value)
                                    .arg(had)
                                    .arg(button.shown)
                                    .arg(*before - *after)));
        }
        QVERIFY(ExecSQLFmt(u"DELETE FROM tobjednavky WHERE Stravnik_Id = %0:d"_s, {boarder}) >= 0);
    }

    // The price a button showed is what the parent agreed to: when the desk changed the month
    // meanwhile and the press would cost more, the page asks again at the new price.
    void priceChangedMeanwhile()
    {
        const QByteArray session = LogIn(u"mesic"_s, u"heslo-mesic"_s);
        Start(4, {});
        const QString page = Call("GET", u"/mesic?m=2026-12"_s, {}, session).body;
        const QList<TButton> buttons = Buttons(Section(page, 14));
        QVERIFY(!buttons.isEmpty());
        const TButton first = buttons.first();
        QCOMPARE(first.shown, 2900);
        Start(4, u"21:1x1,22:1x1"_s);
        const TPage asked = Call("POST", u"/objednavka"_s,
                                 u"m=2026-12&z=%1&csrf=%2"_s.arg(first.value, Csrf(page)), session);
        QCOMPARE(asked.status, 200);
        QVERIFY2(asked.body.contains(u"Cena se mezitím změnila"_s), qPrintable(asked.body));
        QVERIFY(asked.body.contains(u"<strong>78,00 Kč</strong>"_s));
        QCOMPARE(Pieces(4, u"2026-12-14"_s), QString());
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // A closed day: fewer pieces and a cancellation go through as on any day (the deadline
    // holds as for any change); more, or another course of the slot, are refused. The notice
    // stands in the changed day's section, where the page opens.
    void closedDayTakesCancellations_data()
    {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("after");
        const QDateTime before(QDate(2026, 11, 30), QTime(10, 0));
        const QString refused = u"Dne 17.12.2026 se nevaří (Sanitární den), objednat nelze."_s;
        QTest::newRow("cancelled")
            << u"17:1x1"_s << u"17:1:0"_s << before << u"Odhlášeno: 17.12.2026."_s << QString();
        QTest::newRow("fewer pieces")
            << u"17:1x2"_s << u"17:1:1"_s << before << u"Uloženo: 17.12.2026 – 1 ks."_s << u"1x1"_s;
        QTest::newRow("more pieces") << u"17:1x1"_s << u"17:1:2"_s << before << refused << u"1x1"_s;
        QTest::newRow("first piece") << QString() << u"17:1:1"_s << before << refused << QString();
        QTest::newRow("the other lunch")
            << u"17:1x1"_s << u"17:2:1"_s << before << refused << u"1x1"_s;
        QTest::newRow("cancelled past the deadline")
            << u"17:1x1"_s << u"17:1:0"_s << QDateTime(QDate(2026, 12, 16), QTime(14, 30))
            << u"Objednávku na 17.12.2026 už nelze změnit: uzávěrka byla 16.12.2026 14:00."_s
            << u"1x1"_s;
    }
    void closedDayTakesCancellations()
    {
        QFETCH(QString, orders);
        QFETCH(QString, change);
        QFETCH(QDateTime, now);
        QFETCH(QString, notice);
        QFETCH(QString, after);
        QVERIFY(ExecSQL(u"INSERT INTO provozniuzavreni (Datum, Duvod) VALUES ('2026-12-17', "
                        "'Sanitární den')"_s)
                >= 0);
        const auto open = qScopeGuard([] { ExecSQL(u"DELETE FROM provozniuzavreni"_s); });
        // Logged in at the moment of the change: a session idles out after half an hour.
        m_now = now;
        const QByteArray session = LogIn(u"zak"_s, u"heslo-zak"_s);
        Start(1, orders);
        const QString page = Call("GET", u"/mesic?m=2026-12"_s, {}, session).body;
        const QString section = Section(page, 17);
        QVERIFY(section.contains(u"Nevaří se – Sanitární den"_s));
        // Only the way down is offered, and only before the deadline.
        QVERIFY(!section.contains(u">+</button>"_s));
        QCOMPARE(section.contains(u">−</button>"_s),
                 !orders.isEmpty() && now.date() < QDate(2026, 12, 16));
        const TPage answer = Call("POST", u"/objednavka"_s,
                                  u"m=2026-12&z=%1&csrf=%2"_s.arg(change, Csrf(page)), session);
        QCOMPARE(answer.status, 303);
        QVERIFY2(answer.location.endsWith(u"#d17"_s), qPrintable(answer.location));
        const QString shown = Call("GET", answer.location, {}, session).body;
        QCOMPARE(Notice(shown, 17), notice);
        QCOMPARE(Notice(shown, 0), QString());
        QCOMPARE(Pieces(1, u"2026-12-17"_s), after);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

    // Courses by their names; a course the menu names in the month is offered on its menu days
    // only (the snack on Mondays), one it never names is offered every day, and so is every
    // course on a day the menu is not written for yet. An order on a day without the meal stays
    // shown and may be cancelled, a new one is refused.
    void coursesOfTheMenu()
    {
        const QByteArray session = LogIn(u"zak"_s, u"heslo-zak"_s);
        Start(1, u"8:3x1"_s);
        QVERIFY(ExecSQL(u"DELETE FROM jidlo WHERE datum = '2026-12-15'"_s) >= 0);
        const auto restore = qScopeGuard([] {
            ExecSQL(u"INSERT INTO jidlo (datum, cid, str, id_misto, schvaleno, poradi) SELECT "
                    "'2026-12-15', Chod_Id, CONCAT('Jídlo ', Chod_Id, ' dne 15'), 1, 1, Chod_Id "
                    "FROM tchody WHERE Chod_Id IN (1, 2, 5)"_s);
        });
        QString page = Call("GET", u"/mesic?m=2026-12"_s, {}, session).body;
        for (const QString &name : {u"Oběd 1"_s, u"Oběd 2"_s, u"Přesnídávka"_s})
            QVERIFY2(page.contains(u"<th scope=\"row\">%1</th>"_s.arg(name)), qPrintable(name));
        for (const QString &code : {u"O1"_s, u"O2"_s, u"PR"_s})
            QVERIFY2(!page.contains(u">%1<"_s.arg(code)), qPrintable(code));
        QVERIFY(page.contains(u"Zvolit Oběd 2 (ostatní volby dne se zruší)"_s));
        const auto offered = [](const QString &section, int course) {
            return section.contains(QRegularExpression(u"value=\"\\d+:%1:1[:\"]"_s.arg(course)));
        };
        // Monday the 7th and the 14th: the snack; Wednesday the 9th: not even a row of it.
        QVERIFY(offered(Section(page, 7), 3));
        QVERIFY(offered(Section(page, 14), 3));
        QVERIFY(!Section(page, 9).contains(u"Přesnídávka"_s));
        QVERIFY(offered(Section(page, 9), 1));
        // Tuesday the 15th has no menu yet: everything, the snack too.
        QVERIFY(offered(Section(page, 15), 1));
        QVERIFY(offered(Section(page, 15), 3));
        // Tuesday the 8th: the snack the desk ordered, to cancel only.
        const QString tuesday = Section(page, 8);
        QVERIFY(tuesday.contains(u"Přesnídávka"_s));
        QVERIFY(tuesday.contains(u"value=\"8:3:0"_s));
        QVERIFY(!offered(tuesday, 3));

        TPage answer = Call("POST", u"/objednavka"_s,
                            u"m=2026-12&z=9:3:1&csrf=%1"_s.arg(Csrf(page)), session);
        QCOMPARE(answer.status, 303);
        QCOMPARE(Notice(Call("GET", answer.location, {}, session).body, 9),
                 u"Dne 9.12.2026 není Přesnídávka na jídelníčku, objednat nelze."_s);
        QCOMPARE(Pieces(1, u"2026-12-09"_s), QString());
        answer = Call("POST", u"/objednavka"_s, u"m=2026-12&z=8:3:0&csrf=%1"_s.arg(Csrf(page)),
                      session);
        QCOMPARE(answer.status, 303);
        QCOMPARE(Pieces(1, u"2026-12-08"_s), QString());

        // January has no menu at all: every course every working day.
        page = Call("GET", u"/mesic?m=2027-01"_s, {}, session).body;
        QVERIFY(offered(Section(page, 5), 3));
        QVERIFY(offered(Section(page, 5), 1));
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
    }

private:
    TProgramDatabase m_db{u"weborders"_s};
    std::unique_ptr<TWebApp> m_app;
    QDateTime m_now;
};

QTEST_GUILESS_MAIN(TstWebOrders)
#include "tst_weborders.moc"
