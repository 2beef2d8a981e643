#pragma once

/// One equality test of a search (column value1 holds the text value2), with the tests joined to it.
///
/// A criterion shares its siblings; nothing in it is locked, so a tree is built on one thread and only
/// read once it is handed to a search. Only the root's own siblings take part in a search, and the value
/// operator is kept for callers but never changes what a search matches.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace yv::core::dataaccess {

class Criteria {
public:
    using Ptr = std::shared_ptr<Criteria>;

    /// How a sibling's test joins the tests before it; "and" binds before "or".
    enum class CriteriaOperator : int {
        Or = 2,
        And = 3,
    };

    /// Carried along for callers; every test of a search is an exact equality.
    enum class ValueOperator : int {
        Equals = 0,
    };

    Criteria(std::string value1, std::string value2, ValueOperator valueOperator);

    static Ptr create(std::string value1, std::string value2, ValueOperator valueOperator);

    /// Appends the other criterion, shared and not copied, joined by the operator. Throws YVException for a
    /// null criterion.
    void combine(Ptr other, CriteriaOperator op);

    std::string getValue1() const;
    std::string getValue2() const;
    ValueOperator getValueOperator() const;
    const std::vector<std::pair<Ptr, CriteriaOperator>>& getSiblings() const;

private:
    std::vector<std::pair<Ptr, CriteriaOperator>> siblings;
    std::string value1;
    std::string value2;
    ValueOperator valueOperator;
};

}  // namespace yv::core::dataaccess
