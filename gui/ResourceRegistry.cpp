#include "gui/ResourceRegistry.h"

#include <atomic>

namespace
{
// The table as one record, so that a reader never pairs one table's entries
// with another's count. Tables are static data that outlive every bitmap.
struct Table
{
    const EmbeddedPng* entries;
    std::size_t count;
};

std::atomic<const Table*> handedTable{nullptr};
} // namespace

void setEmbeddedPngs(const EmbeddedPng* table, std::size_t count)
{
    const Table* current = handedTable.load(std::memory_order_acquire);
    if (current != nullptr && current->entries == table && current->count == count) return;
    // One record per distinct table ever handed over (in practice one): kept
    // for the process's life, since a reader may still hold the old one.
    handedTable.store(new Table{table, count}, std::memory_order_release);
}

const EmbeddedPng* findEmbeddedPng(int id)
{
    const Table* table = handedTable.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    // A few dozen entries: a linear search costs nothing next to decoding.
    for (std::size_t i = 0; i < table->count; ++i)
    {
        if (table->entries[i].id == id) return &table->entries[i];
    }
    return nullptr;
}
