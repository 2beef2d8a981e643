#include "core/dataaccess/Criteria.h"

#include "core/YVException.h"

namespace yv::core::dataaccess {

Criteria::Criteria(std::string value1, std::string value2, ValueOperator valueOperator)
    : value1(std::move(value1)), value2(std::move(value2)), valueOperator(valueOperator) {}

Criteria::Ptr Criteria::create(std::string value1, std::string value2, ValueOperator valueOperator) {
    return std::make_shared<Criteria>(std::move(value1), std::move(value2), valueOperator);
}

void Criteria::combine(Ptr other, CriteriaOperator op) {
    if (!other) YV_THROW_LOGGED(nullptr, "No criteria to combine");
    siblings.emplace_back(std::move(other), op);
}

std::string Criteria::getValue1() const {
    return value1;
}

std::string Criteria::getValue2() const {
    return value2;
}

Criteria::ValueOperator Criteria::getValueOperator() const {
    return valueOperator;
}

const std::vector<std::pair<Criteria::Ptr, Criteria::CriteriaOperator>>& Criteria::getSiblings() const {
    return siblings;
}

}  // namespace yv::core::dataaccess
