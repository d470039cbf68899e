/*
 * Holds one hand card and the strict-less test the hand's sort uses.
 */
#include "widgets/CardID.h"

CardID::CardID(int32_t value) : Value(value) {}

bool CardID::ShouldSwapWith(int32_t otherValue) const
{
    return Value < otherValue;
}
