// Construction, copying, destruction and upkeep of the two block lists.
#include "parallel/SharedParallelBlockStructure.h"

CSharedParallelBlockStructure::CSharedParallelBlockStructure() = default;

CSharedParallelBlockStructure::CSharedParallelBlockStructure(
    const CSharedParallelBlockStructure& other) = default;

CSharedParallelBlockStructure& CSharedParallelBlockStructure::operator=(
    const CSharedParallelBlockStructure& other) {
    if (this != &other) {
        m_parallelBlockList = other.m_parallelBlockList;
        m_upParallelBlockList = other.m_upParallelBlockList;
    }
    return *this;
}

CSharedParallelBlockStructure::~CSharedParallelBlockStructure() {
    removeParallelBlockList();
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
    emptyBlocksInPlace(m_parallelBlockList);
}

void CSharedParallelBlockStructure::initializeUpParallelBlockList() {
    emptyBlocksInPlace(m_upParallelBlockList);
}

// Removing the blocks releases their series and items with them; the list
// keeps its own storage for the next build.
void CSharedParallelBlockStructure::removeParallelBlockList() {
    m_parallelBlockList.removeAll();
}

void CSharedParallelBlockStructure::removeUpParallelBlockList() {
    m_upParallelBlockList.removeAll();
}
