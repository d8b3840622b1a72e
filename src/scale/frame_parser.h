#pragma once
// TBalanca: the configurable scale frame parser. Turns the text frames that a scale
// indicator sends into a current weight and a stable/unstable flag, and cuts a TCP byte
// stream into frames. A plain object: no window, no port, no database; it never throws on
// a malformed frame. A frame is read in place: no heap allocation per frame (frames up to
// 128 characters), numbers converted without the locale layer with the calling thread's
// decimal separator (txt::formatSettings()).

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace station {

class TBalanca {
public:
    TBalanca();   // Create

    // Evaluates one frame; updates Peso, PesoEstavel and StringProcessada.
    void processarString(const QVariant &frame);
    void processarString(const QString &frame);
    // Appends the text just received and returns one complete frame (without its start
    // character), or the empty text.
    QString geraStringLeitura(const QString &received);
    // A new weighing after the scale's connection was lost: every reading and the stability
    // history before it are forgotten (the weight, the repetition counts, the previous
    // weight) and the text of a half frame waiting in the cutter is dropped. The weighing
    // sequence number stays: the same number after the reconnect is still the same weighing.
    void reinicia();

    // --- properties ---
    qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(qint16 v) { FPosicaoCaracterEstabilizacao = v; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString &v) { FCaracterPesoEstavel = v; }
    qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(qint16 v) { FPosicaoInicioPeso = v; }
    qint16 TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(qint16 v) { FTamanhoPeso = v; }
    qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(qint16 v) { FCasasDecimaisPeso = v; }
    qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(qint16 v) { FUtilizaEstabilizacaoBalanca = v; }
    qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(qint16 v) { FQuantidadeVerificacoesPeso = v; }
    long double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(qint16 v) { FProtocoloCapturaPeso = v; }
    qint32 CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(qint32 v) { FCaracterInicioString = v; }
    // Character code that ends a frame (0: none). With it, geraStringLeitura resynchronises:
    // a start character that comes before the end of the frame it would begin (a checksum
    // byte that happens to equal the start code) is not a frame start.
    qint32 CaracterFimString() const { return FCaracterFimString; }
    void setCaracterFimString(qint32 v) { FCaracterFimString = v; }
    // The last frame carried a weight of its own (false: the weight shown is an earlier one).
    bool PesoLido() const { return FPesoLido; }
    QDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime &v) { FUltimaLeituraBalanca = v; }
    qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(qint16 v) { FTamanhoBuffer = v; }
    qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(qint16 v) { FFormaEnvioPeso = v; }
    qint16 PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(qint16 v) { FPosicaoInicioIndicadorPesagem = v; }
    qint16 TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(qint16 v) { FTamanhoIndicadorPesagem = v; }

    // The stream text accumulated by geraStringLeitura and not yet cut into a frame.
    QString StringSerial() const { return FStringSerial; }

    // Reading state, public as in the original class.
    qint32 QuantidadeVezesPesoVerificado = 0;
    qint32 QuantidadeChecagemPeso = 0;
    long double vSeqPesagemAnterior = 0;

private:
    // The character at the stability position (empty when the frame is shorter).
    bool caracterEstabilizacaoConfere(QStringView frame) const;
    long double fatorDecimais() const;
    long double retornaPeso(QStringView frame);
    long double retornaSequenciaPesagem(QStringView frame);
    long double retornaPesoProtocoloColchetes(QStringView frame);
    void processarFrame(QStringView frame);
    void restore();

    qint16 FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    qint16 FPosicaoInicioPeso = 0;
    qint16 FTamanhoPeso = 0;
    qint16 FCasasDecimaisPeso = 0;
    qint16 FUtilizaEstabilizacaoBalanca = 0;
    qint16 FQuantidadeVerificacoesPeso = 0;
    long double FPesoAnterior = 0;
    long double FPesoAnteriorChecagem = 0;
    long double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    qint16 FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    qint32 FCaracterInicioString = 0;
    qint32 FCaracterFimString = 0;
    bool FPesoLido = false;
    QDateTime FUltimaLeituraBalanca;
    qint16 FTamanhoBuffer = 0;
    qint16 FFormaEnvioPeso = 0;
    qint16 FPosicaoInicioIndicadorPesagem = 0;
    qint16 FTamanhoIndicadorPesagem = 0;

    // 10^CasasDecimaisPeso, kept for the decimals it was computed for.
    mutable qint16 FCasasDoFator = 0;
    mutable long double FFator = 1;
    // The last frame cut by geraStringLeitura; reused while no caller holds it.
    QString FQuadro;
};

} // namespace station
