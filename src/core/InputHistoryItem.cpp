#include "core/InputHistoryItem.h"

#include "core/InputJsonReader.h"
#include "core/InternetDateTime.h"

QDateTime InputHistoryItem::createdDate() const
{
    // The one parser of the service's times takes the fraction as optional and refuses a time
    // without a zone, which Qt's own ISO reading would take as local time.
    if (const auto parsed = InternetDateTime::parse(createdAt)) {
        return parsed->toDateTime();
    }
    return distantPast();
}

QDateTime InputHistoryItem::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

InputHistoryItem InputHistoryItem::decode(const InputJsonReader& reader)
{
    return {reader.required<QUuid>(u"id"), reader.required<QString>(u"createdAt"),
            reader.required<QString>(u"preview")};
}
