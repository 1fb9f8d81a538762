// SPDX-License-Identifier: Apache-2.0
// Construction, copying, destruction and upkeep of the two block lists.
#include "parallel/SharedParallelBlockStructure.h"

#include "parallel/BlockListIndex.h"

CSharedParallelBlockStructure::CSharedParallelBlockStructure() = default;

// A copy takes the lists only: its owner has not said that it leaves them be.
CSharedParallelBlockStructure::CSharedParallelBlockStructure(
    const CSharedParallelBlockStructure& other)
    : m_parallelBlockList(other.m_parallelBlockList),
      m_upParallelBlockList(other.m_upParallelBlockList) {}

CSharedParallelBlockStructure& CSharedParallelBlockStructure::operator=(
    const CSharedParallelBlockStructure& other) {
    if (this != &other) {
        m_parallelBlockList = other.m_parallelBlockList;
        m_upParallelBlockList = other.m_upParallelBlockList;
        m_operationIndex.reset();
        m_upIndex.reset();
    }
    return *this;
}

CSharedParallelBlockStructure::~CSharedParallelBlockStructure() {
    removeParallelBlockList();
}

void CSharedParallelBlockStructure::indexBlockLists() {
    m_indexing = true;
    m_operationIndex.reset();
    m_upIndex.reset();
}

const zrparallel::BlockListIndex* CSharedParallelBlockStructure::operationIndex() {
    if (m_indexing && !m_operationIndex) {
        m_operationIndex = std::make_unique<zrparallel::BlockListIndex>(m_parallelBlockList);
    }
    return m_operationIndex.get();
}

const zrparallel::BlockListIndex* CSharedParallelBlockStructure::upIndex() {
    if (m_indexing && !m_upIndex) {
        m_upIndex = std::make_unique<zrparallel::BlockListIndex>(m_upParallelBlockList);
    }
    return m_upIndex.get();
}

int CSharedParallelBlockStructure::getParallelBlockListSize() {
    return m_parallelBlockList.getSize();
}

int CSharedParallelBlockStructure::getUpParallelBlockListSize() {
    return m_upParallelBlockList.getSize();
}

namespace {

// Replaces every block by an empty one; the number of blocks stays.
void emptyBlocksInPlace(Array<Array<Array<long>>>& list) {
    for (int block = 0; block < list.getSize(); ++block) {
        list[block] = Array<Array<long>>(0);
    }
}

}  // namespace

void CSharedParallelBlockStructure::initializeParallelBlockList() {
    m_operationIndex.reset();
    emptyBlocksInPlace(m_parallelBlockList);
}

void CSharedParallelBlockStructure::initializeUpParallelBlockList() {
    m_upIndex.reset();
    emptyBlocksInPlace(m_upParallelBlockList);
}

// Removing the blocks releases their series and items with them; the list
// keeps its own storage for the next build.
void CSharedParallelBlockStructure::removeParallelBlockList() {
    m_operationIndex.reset();
    m_parallelBlockList.removeAll();
}

void CSharedParallelBlockStructure::removeUpParallelBlockList() {
    m_upIndex.reset();
    m_upParallelBlockList.removeAll();
}
