#include "gui/ResourceRegistry.h"

#include <atomic>

namespace
{
std::atomic<const EmbeddedPngTable*> handedTable{nullptr};
} // namespace

void setEmbeddedPngs(const EmbeddedPngTable& table)
{
    handedTable.store(&table, std::memory_order_release);
}

const EmbeddedPng* findEmbeddedPng(int id)
{
    const EmbeddedPngTable* table = handedTable.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    // A few dozen entries: a linear search costs nothing next to decoding.
    for (std::size_t i = 0; i < table->count; ++i)
    {
        if (table->entries[i].id == id) return &table->entries[i];
    }
    return nullptr;
}
