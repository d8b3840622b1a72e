// The frame parser reads a frame without taking memory from the heap: the station parses
// every frame a scale sends, all day. The test counts the heap blocks requested while frames
// are parsed, by standing in for the C allocator of this test program (Qt's containers and
// operator new end there).

#include "scale/frame_parser.h"

#include <QtTest>
#include <atomic>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void count()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void *malloc(size_t n)
{
    count();
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    count();
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    count();
    return __libc_realloc(p, n);
}
void free(void *p)
{
    __libc_free(p);
}
}

using station::TBalanca;

namespace {

const QString STX = QString(QChar(2));
const QString CR = QString(QChar(13));
const QString LF = QString(QChar(10));

// Heap blocks requested while `work` runs (after one run to settle any first-use state).
template <typename Work>
long allocationsDuring(Work work)
{
    work();
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

} // namespace

class FrameParserAllocationTest : public QObject {
    Q_OBJECT
private slots:
    void allocatorIsCounted();
    void parsingAFrame_data();
    void parsingAFrame();
    void cuttingAndParsingAStream();
};

void FrameParserAllocationTest::allocatorIsCounted()
{
    // The stand-in sees Qt's allocations, so a zero below means something.
    QString s;
    const long n = allocationsDuring([&] { s = QString(100, QLatin1Char('x')) + QString::number(1); });
    QVERIFY(n >= 1);
}

void FrameParserAllocationTest::parsingAFrame_data()
{
    QTest::addColumn<int>("mode");   // 0 stability character, 1 counting with length, 2 bracketed, 3 sequence
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("stability character, frame ending in CR")
        << 0 << QStringList{STX + "E001234" + CR, STX + "I001250" + CR};
    QTest::newRow("stability character, line break inside the frame")
        << 0 << QStringList{STX + "E00" + LF + "1234" + CR};
    QTest::newRow("malformed weight keeps the previous one")
        << 0 << QStringList{STX + "E0x1234" + CR, STX + "E" + CR};
    QTest::newRow("counting stability with the length rule")
        << 1 << QStringList{STX + "E001234" + CR + LF + "junk", STX + "E001234"};
    QTest::newRow("bracketed, stable and unstable")
        << 2 << QStringList{"[12.345]\r\n", "[U12.345]\r\n", "[1..2]\r\n"};
    QTest::newRow("weighing sequence")
        << 3 << QStringList{"AB1234 000700", "AB1235 000800"};
}

void FrameParserAllocationTest::parsingAFrame()
{
    QFETCH(int, mode);
    QFETCH(QStringList, frames);

    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(2);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    b.setPosicaoInicioPeso(3);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(1);
    if (mode == 1) {
        b.setUtilizaEstabilizacaoBalanca(0);
        b.setQuantidadeVerificacoesPeso(3);
        b.setTamanhoBuffer(9);
    } else if (mode == 2) {
        b.setProtocoloCapturaPeso(2);
    } else if (mode == 3) {
        b.setFormaEnvioPeso(1);
        b.setPosicaoInicioIndicadorPesagem(3);
    }
    const QList<QVariant> variants(frames.cbegin(), frames.cend());

    QCOMPARE(allocationsDuring([&] {
                 for (const QString &f : frames)
                     b.processarString(f);
             }),
             0L);
    QCOMPARE(allocationsDuring([&] {
                 for (const QVariant &f : variants)
                     b.processarString(f);
             }),
             0L);
}

void FrameParserAllocationTest::cuttingAndParsingAStream()
{
    // A TCP receive: the frame is cut from the stream and parsed; the receive buffer and the
    // frame handed back are reused once the caller has let go of the previous frame.
    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(1);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setTamanhoBuffer(8);
    b.setCaracterInicioString(2);
    const QString received = STX + QStringLiteral("E012345") + CR;
    int frames = 0;
    const long n = allocationsDuring([&] {
        for (int i = 0; i < 100; ++i) {
            const QString f = b.geraStringLeitura(received);
            if (!f.isEmpty()) {
                ++frames;
                b.processarString(f);
            }
        }
    });
    QCOMPARE(frames, 200);
    QCOMPARE(double(b.Peso()), 12.345);
    QCOMPARE(n, 0L);

    // A frame the caller keeps stays as it was when the next one is cut.
    const QString kept = b.geraStringLeitura(STX + QStringLiteral("E000001") + CR);
    const QString next = b.geraStringLeitura(STX + QStringLiteral("E000002") + CR);
    QCOMPARE(kept, QStringLiteral("E000001") + CR);
    QCOMPARE(next, QStringLiteral("E000002") + CR);
}

QTEST_GUILESS_MAIN(FrameParserAllocationTest)
#include "frame_parser_allocation_test.moc"
