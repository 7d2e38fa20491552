// One HTTP reply body through the client's JSON decoder, then through every reader of a server
// reply exactly as the containers call them: sign-in, transfers, agent lookup, withdrawal and
// transfer acceptance, last results, draw time, x-value counts, last-bet check, ticket, claim,
// report (its rows and each row's bets) and a failure's message. Every reader sees every input, so
// a shape that reaches one reader's branches is tried on all of them.
#include "account/loginreply.h"
#include "fuzzinput.h"
#include "lobby/lobbyreplies.h"
#include "net/httpexception.h"
#include "net/jsonbody.h"
#include "reports/reportreply.h"
#include "round/replyreaders.h"

#include <QDate>
#include <QJsonObject>

#include <cmath>
#include <cstdlib>

using namespace tarvo;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A reply that does not read always says why.
template <class... T>
void checkRead(const std::variant<T...> &read)
{
    if (const auto *unreadable = std::get_if<UnreadableReply>(&read))
        require(!unreadable->reason.isEmpty());
}

template <class G>
void readLast10(const QJsonValue &reply)
{
    const auto read = readLast10Reply<G>(reply);
    checkRead(read);
    if (const auto *results = std::get_if<QList<Last10Result<G>>>(&read)) {
        require(results->size() == reply.toObject().value(QLatin1String("data")).toArray().size());
    }
}

void readReport(const QJsonValue &reply)
{
    const auto read = readReportReply(reply);
    checkRead(read);
    const auto *records = std::get_if<QJsonArray>(&read);
    if (!records)
        return;
    const QList<ReportRow> rows = reportRows(*records);
    require(rows.size() == records->size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ReportRow &row = rows[i];
        require(row.sr == i + 1);
        require(row.date == QLatin1String("Invalid")
                || QDate::fromString(row.date, QStringLiteral("dd-MM-yyyy")).isValid());
        const QList<BetTile> tiles = ticketBets(row.bets);
        if (row.bets.isObject())
            require(tiles.size() == row.bets.toObject().size());
    }
}

void readAll(const QJsonValue &reply)
{
    const auto login = readLoginReply(reply);
    checkRead(login);
    if (const auto *accepted = std::get_if<LoginAccepted>(&login))
        require(std::isfinite(accepted->balance));

    const auto pending = readPendingReply(reply);
    checkRead(pending);
    if (const auto *transfer = std::get_if<PendingTransfer>(&pending))
        require(std::isfinite(transfer->amount));
    checkRead(readParentAgentReply(reply));
    checkRead(readAcceptanceReply(reply));

    readLast10<Game1>(reply);
    readLast10<Game2>(reply);
    readLast10<Game3>(reply);
    readLast10<Game4>(reply);
    checkRead(readDrawTimeReply(reply));
    checkRead(readXValueCountReply(reply));
    checkRead(readLastBetReply(reply));

    const TicketRead ticket = readTicketReply(reply);
    checkRead(ticket);
    if (const auto *accepted = std::get_if<TicketAccepted>(&ticket)) {
        require(!accepted->balance || std::isfinite(*accepted->balance));
        require(accepted->unread.size() == int(!accepted->balance) + int(!accepted->ticketId));
    }
    const auto claim = readClaimReply(reply);
    checkRead(claim);
    if (const auto *paid = std::get_if<ClaimPaid>(&claim))
        require(std::isfinite(paid->balance));

    readReport(reply);

    // The same body as a refusal's: the retailer always reads some text.
    const HttpException refusal(400, reply, FailureKind::Status, QStringLiteral("Bad Request"));
    require(!failureMessage(refusal, QStringLiteral("Network error")).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    const auto reply = decodeReplyBody(body);
    if (!reply)
        return 0;
    // What the client decodes, it encodes back to the same value (a ticket id goes back in a claim).
    const auto again = decodeJson(encodeJson(*reply));
    require(again && *again == *reply);
    readAll(*reply);
    return 0;
}
