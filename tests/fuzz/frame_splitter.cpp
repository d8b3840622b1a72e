// Fuzz target: the serial packet splitter (TComDataPacket). Start and stop texts from the
// input (empty ones included), then the rest arrives in pieces of varying size. Properties:
// every packet delivered begins with the start text and ends with the stop text (when they
// are set), the text waiting for a packet's end stays bounded, and nothing crashes.

#include "fuzz_input.h"
#include "platform/com_data_packet.h"

using station::TComDataPacket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    TComDataPacket splitter;
    const QString start = in.latin1Field().left(4);
    const QString stop = in.latin1Field().left(4);
    splitter.setStartString(start);
    splitter.setStopString(stop);
    splitter.setNewestOnly(in.byte() & 1);
    const int piece = 1 + in.byte() % 64;
    int packets = 0;
    splitter.OnPacket = [&](QObject *, const QString &packet) {
        ++packets;
        fuzz::check(!packet.isEmpty(), "a packet is never empty");
        if (!start.isEmpty())
            fuzz::check(packet.startsWith(start), "a packet begins with the start text");
        if (!stop.isEmpty())
            fuzz::check(packet.endsWith(stop), "a packet ends with the stop text");
    };
    const QString stream = in.latin1Rest();
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        splitter.handleText(stream.mid(at, piece));
        fuzz::check(splitter.pendingText().size() <= TComDataPacket::maxPending + piece, "the pending text stays bounded");
    }
    splitter.ResetBuffer();
    fuzz::check(splitter.pendingText().isEmpty(), "ResetBuffer drops the half packet");
    return 0;
}
