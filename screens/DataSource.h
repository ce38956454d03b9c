#pragma once
// The contents of a list: items that a data source holds and hands out by index.

// The empty base of every item a data source holds (chat lines, players, rooms).
class ListItem {
public:
    virtual ~ListItem() = default;
};

// Add stores a copy; Get answers null past the end; Update rebuilds from the origin.
class DataSource {
public:
    virtual void Add(ListItem* item) = 0;
    virtual void Clear() = 0;
    virtual ListItem* Get(int index) = 0;
    virtual int Count() = 0;
    virtual void Update() {}
    virtual void Sort(int /*mode*/) {}

protected:
    ~DataSource() = default;
};

// Refills a list's rows, the first row showing item `first` (the scroll bar calls it).
class RowFiller {
public:
    virtual void Fill(DataSource* data, int first) = 0;

protected:
    ~RowFiller() = default;
};
