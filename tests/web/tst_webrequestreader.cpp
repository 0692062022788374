/*
 * Tests TWebRequestReader by feeding it byte streams and checking the requests it yields, the
 * status code it refuses with, and how many bytes it takes before stopping. Read mimics a socket:
 * it appends one piece at a time to a pending buffer, passes the whole buffer to Feed, and drops
 * only the bytes Feed reports as used. It then collects a finished request, stops at a refusal, or
 * stops once input is spent and the reader still needs more. The data-driven requests test replays
 * every row at several piece sizes, so no outcome may depend on where the stream is split. headers
 * and continueWish check parsed fields, keep-alive and the Expect: 100-continue flag.
 */
#include "web/TWebRequestReader.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A connection's bytes into requests, whatever pieces they arrive in, and the refusals that come
// before the rest of a request is read.
class TstWebRequestReader : public QObject
{
    Q_OBJECT

private:
    struct TResult
    {
        QList<TWebRequestReader::TRequest> requests;
        // Stays 0 unless Feed returns Refused, so accepted rows expect 0.
        int refusal = 0;
        qsizetype read = 0; // bytes taken up to the end or the refusal
    };

    // Feeds the bytes in pieces of `piece` bytes, as a socket might deliver them.
    static TResult Read(const QByteArray &bytes, qsizetype piece)
    {
        TWebRequestReader reader;
        TResult result;
        QByteArray pending;
        // The loop also runs on leftover pending bytes, so a second request that arrived in the
        // same piece as the first is parsed without appending anything.
        for (qsizetype at = 0; at < bytes.size() || !pending.isEmpty();) {
            if (at < bytes.size()) {
                pending += bytes.mid(at, piece);
                // at may step past the end; mid clips the last piece to what remains.
                at += piece;
            }
            qsizetype used = 0;
            const TWebRequestReader::TState state = reader.Feed(pending, used);
            result.read += used;
            // Removing exactly the used bytes means the next Feed starts at the first unread byte,
            // whether or not earlier pieces completed anything.
            pending.remove(0, used);
            if (state == TWebRequestReader::TState::Refused) {
                result.refusal = reader.Refusal();
                return result;
            }
            // Without the break, NeedMore on leftover bytes with no input left would repeat
            // forever.
            if (state == TWebRequestReader::TState::Request)
                result.requests.append(reader.TakeRequest());
            else if (at >= bytes.size())
                break;
        }
        return result;
    }

private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Its size is the number of requests expected before any refusal.
        QTest::addColumn<QByteArrayList>("bodies"); // one per request read
        QTest::addColumn<int>("refusal");
        // A value of -1 means the row does not check the byte count.
        QTest::addColumn<qsizetype>("read");
        const QByteArray get = "GET /mesic?m=2026-12 HTTP/1.1\r\nHost: x\r\nCookie: a=b\r\n\r\n";
        const QByteArray post = "POST /prihlaseni HTTP/1.1\r\nContent-Length: 5\r\n\r\nab=cd";
        const QByteArray huge = "POST / HTTP/1.1\r\nContent-Length: 2147483648\r\n\r\n";
        QTest::newRow("get") << get << QByteArrayList{""} << 0 << get.size();
        QTest::newRow("post") << post << QByteArrayList{"ab=cd"} << 0 << post.size();
        // Leading empty lines are skipped, and bare LF line ends are accepted like CRLF.
        const QByteArray bare = "\r\n\nGET / HTTP/1.1\nHost: x\n\n";
        QTest::newRow("empty lines first, bare line ends")
            << bare << QByteArrayList{""} << 0 << bare.size();
        QTest::newRow("two at once")
            << get + post << QByteArrayList{"", "ab=cd"} << 0 << get.size() + post.size();
        const QByteArray chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        // The first chunk's size is 3 with an extension, the second is hex A, which is 10 bytes. A
        // trailer follows the zero chunk, so the body is "ab=" followed by "0123456789".
        const QByteArray chunks = chunked + "3;x=y\r\nab=\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n";
        QTest::newRow("chunked with extension and trailer")
            << chunks << QByteArrayList{"ab=0123456789"} << 0 << chunks.size();
        // The body past the bound is refused with only the header read.
        QTest::newRow("second request declares 2 GB")
            << get + huge + "ab" << QByteArrayList{""} << 413 << get.size() + huge.size();
        // The expected count is the header, "3000\r\n" (6), 0x3000 data bytes, "\r\n" (2) and
        // "1001\r\n" (6). The refusal comes after the second size line, before any of its data.
        QTest::newRow("chunk past the bound")
            << chunked + "3000\r\n" + QByteArray(0x3000, 'a') + "\r\n1001\r\n"
                   + QByteArray(0x1001, 'b')
            << QByteArrayList{} << 413 << chunked.size() + 6 + 0x3000 + 2 + 6;
        // Eighteen hex digits cannot fit in 64 bits.
        QTest::newRow("chunk size beyond any number") << QByteArray(
            "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n")
                                                      << QByteArrayList{} << 413 << qsizetype(-1);
        QTest::newRow("header block past 16 KB")
            << "GET / HTTP/1.1\r\nX: " + QByteArray(16 * 1024, 'x') + "\r\n\r\n"
            << QByteArrayList{} << 431 << qsizetype(-1);
        QTest::newRow("no HTTP, refused at the first line end")
            << QByteArray("NONSENSE\r\n") + QByteArray(100, 'x') << QByteArrayList{} << 400
            << qsizetype(-1);
        // 9000 bytes with no line end at all are refused as a bad request, not waited on.
        QTest::newRow("request line without end")
            << QByteArray(9000, 'G') << QByteArrayList{} << 400 << qsizetype(-1);
        QTest::newRow("HTTP/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n")
                                        << QByteArrayList{} << 400 << qsizetype(-1);
        QTest::newRow("length and chunks") << QByteArray(
            "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n")
                                           << QByteArrayList{} << 400 << qsizetype(-1);
        QTest::newRow("two lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
            << QByteArrayList{} << 400 << qsizetype(-1);
        const QByteArray twice = "POST / HTTP/1.1\r\nContent-Length: 3, 3\r\n\r\nabc";
        // A list that repeats the same length is accepted as that one length.
        QTest::newRow("same length twice") << twice << QByteArrayList{"abc"} << 0 << twice.size();
        QTest::newRow("signed length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc") << QByteArrayList{}
            << 400 << qsizetype(-1);
        QTest::newRow("other transfer coding")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n")
            << QByteArrayList{} << 501 << qsizetype(-1);
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n")
                                       << QByteArrayList{} << 400 << qsizetype(-1);
        QTest::newRow("blank before the colon")
            << QByteArray("GET / HTTP/1.1\r\nContent-Length : 5\r\n\r\n") << QByteArrayList{} << 400
            << qsizetype(-1);
        // The one data byte "a" must be followed by CRLF, but "XY" follows it.
        QTest::newRow("chunk data without its line end")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\naXY0\r\n\r\n")
            << QByteArrayList{} << 400 << qsizetype(-1);
    }

    void requests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, bodies);
        QFETCH(int, refusal);
        QFETCH(qsizetype, read);
        // The pieces are 1 byte, an odd 7, a typical socket read, and the whole stream at once.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), bytes.size()}) {
            const TResult result = Read(bytes, piece);
            QCOMPARE(result.refusal, refusal);
            QCOMPARE(result.requests.size(), bodies.size());
            for (qsizetype i = 0; i < bodies.size(); ++i)
                QCOMPARE(result.requests.at(i).body, bodies.at(i));
            if (read >= 0)
                QCOMPARE(result.read, read);
        }
    }

    void headers()
    {
        // Pieces of 5 bytes split header names and values across Feed calls.
        const TResult result = Read(
            "GET /a?b=c HTTP/1.0\r\nCookie: x=1\r\ncookie: y=2\r\nX-Forwarded-For: 10.0.0.1\r\n"
            "Connection: keep-alive\r\n\r\nGET / HTTP/1.1\r\nConnection: Close\r\n\r\n"
            "GET / HTTP/1.1\r\n\r\n",
            5);
        QCOMPARE(result.requests.size(), 3);
        const TWebRequestReader::TRequest &first = result.requests.at(0);
        QCOMPARE(first.method, QByteArray("GET"));
        QCOMPARE(first.target, QByteArray("/a?b=c"));
        QCOMPARE(first.minorVersion, 0);
        // Two Cookie headers of different case are joined with ", ", and the lookup uses a
        // lowercase name.
        QCOMPARE(first.Header("cookie"), QByteArray("x=1, y=2"));
        QCOMPARE(first.Header("x-forwarded-for"), QByteArray("10.0.0.1"));
        // HTTP/1.0 keeps the connection only with keep-alive. The second request's "Close" ends it
        // regardless of case, and the third shows HTTP/1.1 keeps it by default.
        QVERIFY(first.keepAlive);
        QVERIFY(!result.requests.at(1).keepAlive);
        QVERIFY(result.requests.at(2).keepAlive);
    }

    void continueWish()
    {
        TWebRequestReader reader;
        qsizetype used = 0;
        // The header is complete but the 2 body bytes are missing, so the reader asks for more
        // rather than yielding the request.
        QCOMPARE(reader.Feed("POST / HTTP/1.1\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n",
                             used),
                 TWebRequestReader::TState::NeedMore);
        // The wish is taken once; the second call sees it cleared.
        QVERIFY(reader.TakeContinueWish());
        QVERIFY(!reader.TakeContinueWish());
        QCOMPARE(reader.Feed("ok", used), TWebRequestReader::TState::Request);
        QCOMPARE(reader.TakeRequest().body, QByteArray("ok"));
    }
};

QTEST_GUILESS_MAIN(TstWebRequestReader)
#include "tst_webrequestreader.moc"
