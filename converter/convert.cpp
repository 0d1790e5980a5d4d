#include "converter/convert.h"

#include "converter/code_scan.h"
#include "converter/header_addresses.h"

QZByteArray Convert(const QZByteArray& input, bool eEdition)
{
    QZByteArray result = input;
    MoveHeaderAddresses(input, eEdition, result);
    ConvertCodeArea(input, eEdition, result);
    return result;
}
