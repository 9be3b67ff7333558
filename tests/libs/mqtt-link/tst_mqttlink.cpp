// The MQTT link's parts on their own: broker URLs and module names (nothing that
// reaches another module's topics), hostile payloads dropped whole, received
// text escaped before it is printed, and the budget of lines.
#include "brokeraddress.h"
#include "linebudget.h"
#include "printabletext.h"
#include "wire.h"

#include <QTest>

using namespace solvane;
using namespace solvane::mqtt;

class tst_mqttlink : public QObject {
    Q_OBJECT

private slots:
    void brokerUrls_data();
    void brokerUrls();
    void hostilePolls_data();
    void hostilePolls();
    void hostileStates_data();
    void hostileStates();
    void commands_data();
    void commands();
    void shownText_data();
    void shownText();
    void lineBudget();
};

void tst_mqttlink::brokerUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("module");

    QTest::newRow("plain, default port") << "mqtt://lab" << true << false << "lab" << 1883 << "";
    QTest::newRow("tls, default port") << "mqtts://lab/b1" << true << true << "lab" << 8883 << "b1";
    QTest::newRow("port and module") << "mqtts://bench3.lab.example:8884/bench-3" << true << true
                                     << "bench3.lab.example" << 8884 << "bench-3";
    QTest::newRow("IPv6") << "mqtt://[::1]:1884/m" << true << false << "::1" << 1884 << "m";
    QTest::newRow("wildcard module") << "mqtt://lab/#" << false << false << "" << 0 << "";
    QTest::newRow("module with a level") << "mqtt://lab/a/b" << false << false << "" << 0 << "";
    QTest::newRow("plus in module") << "mqtt://lab/a+" << false << false << "" << 0 << "";
    QTest::newRow("empty module") << "mqtt://lab/" << false << false << "" << 0 << "";
    QTest::newRow("other scheme") << "http://lab" << false << false << "" << 0 << "";
    QTest::newRow("port zero") << "mqtt://lab:0" << false << false << "" << 0 << "";
    QTest::newRow("port too big") << "mqtt://lab:65536" << false << false << "" << 0 << "";
    QTest::newRow("port with text") << "mqtt://lab:18x3" << false << false << "" << 0 << "";
    QTest::newRow("no host") << "mqtt://:1883" << false << false << "" << 0 << "";
    QTest::newRow("password in the URL")
        << "mqtt://user:secret@lab:1883/m" << false << false << "" << 0 << "";
}

void tst_mqttlink::brokerUrls() {
    QFETCH(QString, url);
    QFETCH(bool, valid);
    const ParsedAddress parsed = parseBrokerUrl(url.toStdString());
    QCOMPARE(parsed.value.has_value(), valid);
    if (!valid) {
        QVERIFY(!parsed.error.empty());
        QVERIFY(!QByteArray::fromStdString(parsed.error + shownUrl(url.toStdString()))
                     .contains("secret"));
        return;
    }
    QFETCH(bool, tls);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, module);
    QCOMPARE(parsed.value->tls, tls);
    QCOMPARE(QString::fromStdString(parsed.value->host), host);
    QCOMPARE(parsed.value->port, port);
    QCOMPARE(QString::fromStdString(parsed.value->module), module);
}

void tst_mqttlink::hostilePolls_data() {
    QTest::addColumn<QByteArray>("payload");
    const QByteArray head = R"({"poll":3,"connected":true,"sensors":[)";
    QTest::newRow("count beyond the buffer")
        << head + R"({"index":0,"header":1,"count":129,"raw":")" + QByteArray(258, 'a') + R"("}]})";
    QTest::newRow("count above the bytes")
        << head + R"({"index":0,"header":1,"count":3,"raw":"0102"}]})";
    QTest::newRow("negative count") << head + R"({"index":0,"header":1,"count":-1,"raw":""}]})";
    QTest::newRow("odd hex") << head + R"({"index":0,"header":1,"count":1,"raw":"012"}]})";
    QTest::newRow("not hex") << head + R"({"index":0,"header":1,"count":1,"raw":"zz"}]})";
    QTest::newRow("index beyond 31") << head + R"({"index":32,"header":1,"count":0,"raw":""}]})";
    QTest::newRow("header beyond 32 bits")
        << head + R"({"index":0,"header":4294967296,"count":0,"raw":""}]})";
    QTest::newRow("count as text") << head + R"({"index":0,"header":1,"count":"1","raw":"01"}]})";
    QTest::newRow("truncated") << head + R"({"index":0,"header":1,)";
    QTest::newRow("not JSON") << QByteArray("online");
    QTest::newRow("negative poll") << QByteArray(R"({"poll":-1,"connected":true,"sensors":[]})");
    // Above 2^63: read as signed, it would wrap to -2147483648, in range.
    QTest::newRow("header wrapping to INT32_MIN")
        << head + R"({"index":0,"header":18446744071562067968,"count":0,"raw":""}]})";
}

void tst_mqttlink::hostileStates_data() {
    QTest::addColumn<QByteArray>("payload");
    const QByteArray head = R"({"connected":true,"commands_allowed":true,"commands":[],)";
    QTest::newRow("type 2^64-1, -1 if wrapped")
        << head + R"("rate":5,"sensors":[{"name":"a","type":18446744073709551615}]})";
    QTest::newRow("rate zero") << head + R"("rate":0,"sensors":[]})";
    QTest::newRow("rate negative") << head + R"("rate":-5,"sensors":[]})";
}

void tst_mqttlink::hostileStates() {
    QFETCH(QByteArray, payload);
    QVERIFY(!decodeState(payload.toStdString()).has_value());
}

void tst_mqttlink::hostilePolls() {
    QFETCH(QByteArray, payload);
    QVERIFY(!decodePoll(payload.toStdString()).has_value());
}

void tst_mqttlink::commands_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("index"); // -1: dropped
    const auto with = [](const char* id) {
        return QByteArray(R"({"index":2,"name":"Ajouter","poll":7,"id":")") + id + "\"}";
    };
    QTest::newRow("valid") << with("v3f-1") << 2;
    QTest::newRow("id of every allowed sign") << with("a.Z_0:9-") << 2;
    QTest::newRow("id with a newline") << with("a\\n") << -1;
    QTest::newRow("id with an escape") << with("a\\u001b[2J") << -1;
    QTest::newRow("id with a space") << with("a b") << -1;
    QTest::newRow("id of 129 bytes") << with(QByteArray(129, 'a').constData()) << -1;
    QTest::newRow("empty id") << with("") << -1;
    QTest::newRow("no name") << QByteArray(R"({"index":2,"poll":7,"id":"v-1"})") << -1;
    QTest::newRow("no poll") << QByteArray(R"({"index":2,"name":"A","id":"v-1"})") << -1;
    QTest::newRow("negative poll")
        << QByteArray(R"({"index":2,"name":"A","poll":-1,"id":"v-1"})") << -1;
    QTest::newRow("negative index")
        << QByteArray(R"({"index":-1,"name":"A","poll":7,"id":"v-1"})") << -1;
    QTest::newRow("index wrapping to 0")
        << QByteArray(R"({"index":18446744069414584320,"name":"A","poll":7,"id":"v-1"})") << -1;
    QTest::newRow("fractional index")
        << QByteArray(R"({"index":1.5,"name":"A","poll":7,"id":"v-1"})") << -1;
    QTest::newRow("bare number") << QByteArray("2") << -1;
}

void tst_mqttlink::commands() {
    QFETCH(QByteArray, payload);
    QFETCH(int, index);
    const auto command = decodeCommand(payload.toStdString());
    QCOMPARE(command ? command->index : -1, index);
}

void tst_mqttlink::shownText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain and accented")
        << QByteArray("D\xC3\xA9marrer") << QByteArray("D\xC3\xA9marrer");
    QTest::newRow("forged line") << QByteArray("x\nsolvane-agent: command 0 run")
                                 << QByteArray("x\\x0asolvane-agent: command 0 run");
    QTest::newRow("terminal escape") << QByteArray("\x1b[2J") << QByteArray("\\x1b[2J");
    QTest::newRow("C1 control") << QByteArray("a\xC2\x9B"
                                              "b")
                                << QByteArray("a\\xc2\\x9bb");
    QTest::newRow("not UTF-8") << QByteArray("a\xE9") << QByteArray("a\\xe9");
    QTest::newRow("too long") << QByteArray(200, 'a') << QByteArray(160, 'a') + "\xE2\x80\xA6";
}

void tst_mqttlink::shownText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(shown(text.toStdString())), expected);
}

// A flood of one kind: three lines, then one that counts the rest when its
// minute is over; another kind keeps its own budget.
void tst_mqttlink::lineBudget() {
    LineBudget budget;
    const auto start = LineBudget::Clock::now();
    int written = 0;
    for (int i = 0; i < 3815; ++i)
        written += budget.allow("bad", start + std::chrono::milliseconds(i)) ? 1 : 0;
    QCOMPARE(written, 3);
    QVERIFY(budget.allow("other", start));
    QVERIFY(budget.summaries(start + std::chrono::seconds(59)).empty());
    const auto later = start + std::chrono::seconds(61);
    QCOMPARE(budget.summaries(later),
             std::vector<std::string>{"\u2026 and 3,812 more like it (bad)"});
    QVERIFY(budget.allow("bad", later));
}

QTEST_GUILESS_MAIN(tst_mqttlink)
#include "tst_mqttlink.moc"
