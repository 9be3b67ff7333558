// The agent's own decisions, apart from the module and the broker: which
// command messages run, and which command lines and files it refuses before
// any connection.
#include "agentoptions.h"
#include "commandgate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using agent::AgentView;
using agent::CommandGate;

namespace {

const std::vector<std::string> moduleCommands{"D\xC3\xA9"
                                              "connecter le module",
                                              "Reconnecter le module", "Ajouter un senseur"};

QByteArray command(int index, const char* name, int poll, const char* id = "v1-1") {
    return QByteArray(R"({"index":)") + QByteArray::number(index) + R"(,"name":")" + name +
           R"(","poll":)" + QByteArray::number(poll) + R"(,"id":")" + id + "\"}";
}

// "--rate nan" as {"--rate", "nan"}.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

} // namespace

class tst_agentlogic : public QObject {
    Q_OBJECT

private slots:
    void decisions_data();
    void decisions();
    void repeatedId();
    void options_data();
    void options();

private:
    QTemporaryDir m_dir;
};

void tst_agentlogic::decisions_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("retained");
    QTest::addColumn<int>("agentPoll");
    QTest::addColumn<QByteArray>("said"); // the run line, or the refusal's

    const QByteArray add = command(2, "Ajouter un senseur", 100);
    QTest::newRow("runs") << add << false << 102 << QByteArray("command 2 'Ajouter un senseur'");
    QTest::newRow("module disconnected: its reconnection runs")
        << command(1, "Reconnecter le module", 100) << false << 100
        << QByteArray("command 1 'Reconnecter le module'");
    QTest::newRow("retained") << add << true << 102 << QByteArray("retained");
    QTest::newRow("list changed: other name at the index")
        << command(2, "Retirer un senseur", 100) << false << 102
        << QByteArray("is now 'Ajouter un senseur'");
    QTest::newRow("index no longer offered")
        << command(4, "Retirer un senseur", 100) << false << 102 << QByteArray("offers 3 commands");
    QTest::newRow("no name") << QByteArray(R"({"index":2,"poll":100,"id":"v1-1"})") << false << 102
                             << QByteArray("unreadable");
    QTest::newRow("late: 11 polls at 5 a second")
        << add << false << 111 << QByteArray("11 polls ago");
    QTest::newRow("10 polls: in time") << add << false << 110 << QByteArray("run");
    QTest::newRow("sent to an earlier run of the agent")
        << add << false << 3 << QByteArray("has not reached");
    QTest::newRow("id with a forged line")
        << command(2, "Ajouter un senseur", 100, "x\\nsolvane-agent: command 0 run") << false << 102
        << QByteArray("unreadable");
}

void tst_agentlogic::decisions() {
    QFETCH(QByteArray, payload);
    QFETCH(bool, retained);
    QFETCH(int, agentPoll);
    QFETCH(QByteArray, said);
    CommandGate gate;
    const AgentView view{moduleCommands, static_cast<std::uint64_t>(agentPoll),
                         CommandGate::allowedLag(5.0)};
    const agent::Verdict verdict = gate.decide(payload.toStdString(), retained, view);
    const QByteArray line = QByteArray::fromStdString(verdict.line);
    QCOMPARE(verdict.run, said.startsWith("command") || said == "run");
    QVERIFY2(line.contains(said), line.constData());
    QVERIFY(!line.contains('\n'));
}

// A message delivered twice runs once, and the repeat is said once.
void tst_agentlogic::repeatedId() {
    CommandGate gate;
    const AgentView view{moduleCommands, 100, 10};
    const std::string message = command(2, "Ajouter un senseur", 100).toStdString();
    QVERIFY(gate.decide(message, false, view).run);
    const agent::Verdict again = gate.decide(message, false, view);
    QVERIFY(!again.run);
    QVERIFY(QByteArray::fromStdString(again.line).contains("received again"));
    const agent::Verdict third = gate.decide(message, false, view);
    QVERIFY(!third.run);
    QVERIFY(third.line.empty());
}

void tst_agentlogic::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem"); // empty: accepted

    const QString dir = m_dir.path();
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(dir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
        return file.fileName();
    };
    const QString password = write(QStringLiteral("pw"), "secret\n");
    const QString empty = write(QStringLiteral("empty"), "\n");
    const QString ca = write(QStringLiteral("ca.crt"), "-----BEGIN CERTIFICATE-----\nMII\n");
    const QString notCa = write(QStringLiteral("notca"), "hello\n");
    const QString missing = dir + QStringLiteral("/missing");
    const QStringList tls{QStringLiteral("--broker"), QStringLiteral("mqtts://broker.lab"),
                          QStringLiteral("--module"), QStringLiteral("bench-3")};
    const QStringList plain{QStringLiteral("--broker"), QStringLiteral("mqtt://broker.lab"),
                            QStringLiteral("--module"), QStringLiteral("bench-3")};
    const QStringList user{QStringLiteral("--username"), QStringLiteral("agent-bench-3")};
    const auto pw = [](const QString& file) {
        return QStringList{QString::fromUtf8("--password-file"), file};
    };

    QTest::newRow("TLS, user, password, CA")
        << tls + user + pw(password) + QStringList{QString::fromUtf8("--cafile"), ca} << QString();
    QTest::newRow("rate nan") << tls + words("--rate nan") << QStringLiteral("--rate");
    QTest::newRow("rate inf") << tls + words("--rate inf") << QStringLiteral("--rate");
    QTest::newRow("rate below 0.1") << tls + words("--rate 0.05") << QStringLiteral("--rate");
    QTest::newRow("password in the URL")
        << words("--broker mqtt://agent:secret@broker.lab --module m")
        << QStringLiteral("no user name or password in the URL");
    QTest::newRow("module with a wildcard")
        << words("--broker mqtt://lab --module a/#") << QStringLiteral("--module");
    QTest::newRow("password file missing")
        << tls + user + pw(missing) << QStringLiteral("does not exist");
    QTest::newRow("password file a directory")
        << tls + user + pw(dir) << QStringLiteral("is a directory");
    QTest::newRow("password file empty") << tls + user + pw(empty) << QStringLiteral("is empty");
    QTest::newRow("password without a user") << tls + pw(password) << QStringLiteral("user name");
    QTest::newRow("password in clear to another host")
        << plain + user + pw(password) << QStringLiteral("use mqtts://");
    QTest::newRow("password in clear, allowed")
        << plain + user + pw(password) + words("--allow-password-in-clear") << QString();
    QTest::newRow("password in clear on the loopback")
        << words("--broker mqtt://127.0.0.1 --module m") + user + pw(password) << QString();
    QTest::newRow("CA file missing") << tls + QStringList{QString::fromUtf8("--cafile"), missing}
                                     << QStringLiteral("does not exist");
    QTest::newRow("CA file without a certificate")
        << tls + QStringList{QString::fromUtf8("--cafile"), notCa}
        << QStringLiteral("no PEM certificate");
    QTest::newRow("CA file with mqtt://") << plain + QStringList{QString::fromUtf8("--cafile"), ca}
                                          << QStringLiteral("needs an mqtts://");
}

void tst_agentlogic::options() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    const agent::ParsedOptions parsed =
        agent::parseOptions(QStringList{QStringLiteral("solvane-agent")} + arguments);
    QCOMPARE(parsed.options.has_value(), problem.isEmpty());
    QVERIFY2(parsed.message.contains(problem), qPrintable(parsed.message));
    QVERIFY(!parsed.message.contains(QLatin1String("secret")));
    if (parsed.options && parsed.options->link.password)
        QCOMPARE(*parsed.options->link.password, std::string("secret")); // its line end dropped
}

QTEST_GUILESS_MAIN(tst_agentlogic)
#include "tst_agentlogic.moc"
