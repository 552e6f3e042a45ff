// The CSV reading every data file goes through: a text's records, each record's fields by the two
// splitters (which must agree), and the joiner's round trip.
#include "FuzzSupport.h"
#include "zel/ZelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData makes no copy: the array only points at the fuzzer's bytes, which stay valid
    // until this function returns.
    const QString text = DecodeText(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QList<StringHelper::CsvRecord> records = StringHelper::SplitCsvRecordsWithLineEnds(text);
    const QStringList plain = StringHelper::SplitCsvRecords(text);
    FuzzRequire(plain.size() == records.size(), "both record splitters find the same records");
    QString joined;
    // One splitter serves all records, so anything it kept from an earlier record would show up as
    // a difference below.
    CsvFieldSplitter splitter;
    QStringList items, again;
    for (qsizetype r = 0; r < records.size(); ++r) {
        const StringHelper::CsvRecord& record = records[r];
        joined += record.text + record.lineEnd;
        FuzzRequire(plain[r] == record.text, "both record splitters give the same text");
        items.clear();
        const int count = StringHelper::GetCSVItems(record.text, items);
        // An empty record must give one empty field, not none.
        FuzzRequire(count == items.size() && count >= 1, "a record has one field or more");
        FuzzRequire(splitter.Split(record.text) == count, "the field views count the same fields");
        for (int i = 0; i < count; ++i)
            FuzzRequire(splitter[i] == items[i], "the field views hold the same fields");
        again.clear();
        StringHelper::GetCSVItems(StringHelper::SetCSVItemsIntoRow(items), again);
        // The fields are compared rather than the row's text, since the same field can be written
        // with or without quotes.
        FuzzRequire(again == items, "joined fields split back into the same fields");
    }
    // Checked last, when every record and its line end have been put back in order.
    FuzzRequire(joined == text, "records and line ends give the text back");
    return 0;
}
