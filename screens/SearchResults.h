// The whole backup searched at once (Ctrl+F, or Enter in the filter field):
// every category's texts, the results grouped by category with the match
// highlighted. The texts are folded on a worker thread the first time, so
// the window stays responsive; each query then takes milliseconds.
#ifndef RESTAVIO_SEARCH_RESULTS_H
#define RESTAVIO_SEARCH_RESULTS_H

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <wx/dialog.h>
#include <wx/vlbox.h>

#include "DateRange.h"
#include "ItemModel.h"
#include "SearchIndex.h"

class wxSearchCtrl;
class wxStaticText;

// The results, a bold line per category and a line per match under it.
class SearchResultList : public wxVListBox {
public:
    struct Row {
        int kind = -1;          // a category's line: its kind
        size_t hit = SIZE_MAX;  // a match's line: its place in the results
    };

    SearchResultList(wxWindow *parent, const SearchResults &results);
    // The rows of the results, which changed.
    void Fill();
    const std::vector<Row> &Rows() const { return rows_; }
    // The match on the row, null for a category's row.
    const SearchHit *HitAt(int row) const;

protected:
    void OnDrawItem(wxDC &dc, const wxRect &rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    const SearchResults &results_;
    std::vector<Row> rows_;
    std::vector<size_t> countOf_;  // hits per kind shown
};

class SearchResultsDialog : public wxDialog {
public:
    using Chosen = std::function<void(const SearchHit &hit)>;

    SearchResultsDialog(wxWindow *parent, Chosen chosen);
    ~SearchResultsDialog() override;

    // Shows the dialog over `device`'s categories as far as they are read,
    // within `range`, searching for `text` (kept when empty).
    void Open(Device *device, const DateRange &range, const wxString &text);
    void ApplyLanguage();

    // For tests and the driver.
    wxSearchCtrl *Field() const { return field_; }
    SearchResultList *List() const { return list_; }
    wxStaticText *Status() const { return status_; }
    bool Ready() const { return index_ != nullptr && !building_; }
    const SearchResults &Results() const { return results_; }
    // Chooses a row as a double click does.
    void Choose(int row);

    // The most matches listed; the status says how many there are.
    static constexpr size_t kMostShown = 500;

private:
    void Build();
    void Built(Device *device, std::shared_ptr<const SearchIndex> index);
    void Search();

    Chosen chosen_;
    wxSearchCtrl *field_ = nullptr;
    wxStaticText *status_ = nullptr;
    SearchResultList *list_ = nullptr;
    Device *device_ = nullptr;
    size_t listsIndexed_ = 0;  // the device's categories read when the index was made
    DateRange range_;
    std::shared_ptr<const SearchIndex> index_;
    bool building_ = false;
    std::thread worker_;
    SearchResults results_;
};

#endif
