/*
 * Answers WM_GETOBJECT for a window's client area with a COM object that wraps the system's
 * standard accessible object. Two paths meet in Answer: DescribedProc, the subclass of each
 * described control, hands over a ReaderView and no painted parts, while AnswerForForm hands over
 * the painted parts and no view. Describe has to run first, since it fills the arrays both paths
 * read. The subclass data points into the ScreenReaders object itself, so its destructor takes the
 * subclasses off again. Where no object can be made, the question goes on to the default handling.
 */
#include "ui/Accessibility.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <utility>

#include "platform/dlls/SystemDlls.h"
#include "platform/win32/Win32Handles.h"

namespace {

// The id and the procedure's address together identify the subclass, so setting and removing it
// must pass the same pair.
constexpr UINT_PTR kSubclassId = 0x0A11;

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// oleacc's calls, from the system folder at the first use; COM for the
// thread from then on, until the process ends.
struct ReaderSupport {
  // All three stay null when oleacc cannot be loaded, so each is tested before it is called.
  decltype(&CreateStdAccessibleObject) createStandard = nullptr;
  decltype(&LresultFromObject) answer = nullptr;
  decltype(&AccessibleObjectFromWindow) objectOf = nullptr;

  static const ReaderSupport& Get() {
    static ComApartment apartment;
    // Runs once, after the apartment has been entered; a failed load is kept as the result and not
    // tried again.
    static const ReaderSupport support = [] {
      ReaderSupport s;
      if (HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll")) {
        s.createStandard = SystemFunction<decltype(&CreateStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        s.answer = SystemFunction<decltype(&LresultFromObject)>(oleacc, "LresultFromObject");
        s.objectOf = SystemFunction<decltype(&AccessibleObjectFromWindow)>(oleacc, "AccessibleObjectFromWindow");
      }
      return s;
    }();
    return support;
  }
};

// The system's standard object for a window, with the description's name,
// role and state in place of its own, and the painted parts as children of
// its own; everything else is the standard object's. It keeps its own copy
// of the description, so a reader that holds it after the window is gone
// asks nothing that has gone with the window.
class ReaderObject final : public IAccessible, public IOleWindow, public IEnumVARIANT {
 public:
  // A null self means the form: its own name, role and state stay the standard object's. The
  // painted parts are copied into a fixed array without a check, so the caller may pass at most
  // kMostPainted; Describe cuts the form's list to that.
  ReaderObject(HWND window, ComPtr<IAccessible> standard, const ReaderView* self,
               std::span<const PaintedChild> painted)
      : window_(window), standard_(std::move(standard)), hasSelf_(self != nullptr), paintedCount_(painted.size()) {
    if (self) self_ = *self;
    std::copy(painted.begin(), painted.end(), painted_.begin());
    // The children a reader walks: the child windows, then the painted parts.
    if (paintedCount_)
      for (HWND c = ::GetWindow(window_, GW_CHILD); c && windowCount_ < windows_.size(); c = ::GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c)) windows_[windowCount_++] = c;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // The class inherits IUnknown by three ways, and COM compares objects by their IUnknown
    // pointer, so that question must get the same base each time. The enumerator is offered only
    // when there are painted parts; a described control refuses it.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
    } else if (riid == IID_IOleWindow) {
      *out = static_cast<IOleWindow*>(this);
    } else if (riid == IID_IEnumVARIANT && paintedCount_) {
      *out = static_cast<IEnumVARIANT*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: the standard object's type information, invoked on this object
  // so that a script asking by name gets the same answers.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> info;
    const HRESULT got = standard_->GetTypeInfo(0, lcid, info.Out());
    if (FAILED(got)) return got;
    // Calls through this object's own IAccessible table, so the overridden name, role and state
    // are reached here too.
    return DispInvoke(static_cast<IAccessible*>(this), info.Get(), id, flags, params, result, exception, badArgument);
  }

  // IAccessible: what the description says, for the object and its painted parts.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const PaintedChild* part = PartOf(child);
    const bool self = IsSelf(child) && hasSelf_;
    // The object itself without a view, and any child id that is no painted part, go to the
    // standard object before our own pointer check.
    if (!part && !self) return standard_->get_accName(child, name);
    if (!name) return E_POINTER;
    *name = nullptr;
    // A decorative control has no name even if its description holds one: the answer is then
    // S_FALSE with a null string, not the window text the standard object might give.
    const wchar_t* said = part ? part->name : self_.decorative ? nullptr : self_.name;
    if (!said || !*said) return S_FALSE;
    *name = SysAllocString(said);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const PaintedChild* part = PartOf(child);
    if (!part && !(IsSelf(child) && hasSelf_)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = part ? part->role : self_.role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (const PaintedChild* part = PartOf(child)) {
      if (!state) return E_POINTER;
      state->vt = VT_I4;
      // A painted part has no window to ask, so its whole state follows from its name: with one it
      // is read-only, without one it is invisible.
      state->lVal = part->name ? STATE_SYSTEM_READONLY : STATE_SYSTEM_INVISIBLE;
      return S_OK;
    }
    const HRESULT got = standard_->get_accState(child, state);
    // The corrections below change single bits of the standard state, so whatever else it reports,
    // such as a disabled control, is kept. They need a state given as a number.
    if (FAILED(got) || !IsSelf(child) || !hasSelf_ || state->vt != VT_I4) return got;
    if (self_.decorative) state->lVal |= STATE_SYSTEM_INVISIBLE;
    if (!self_.focusable) state->lVal &= ~STATE_SYSTEM_FOCUSABLE;
    if (self_.role == ROLE_SYSTEM_CHECKBUTTON || self_.role == ROLE_SYSTEM_RADIOBUTTON) {
      DWORD_PTR checked = BST_UNCHECKED;
      // The tick is asked of the window itself at each question. The timeout of 1000 ms keeps a
      // reader from hanging on a blocked window; no answer counts as not checked.
      if (SendMessageTimeoutW(window_, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &checked) &&
          checked == BST_CHECKED)
        state->lVal |= STATE_SYSTEM_CHECKED;
      else
        state->lVal &= ~STATE_SYSTEM_CHECKED;
    }
    return got;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    // With painted parts the count must match what Next walks: 3 visible child windows and 2 parts
    // give 5.
    if (!paintedCount_) return standard_->get_accChildCount(count);
    if (!count) return E_POINTER;
    *count = static_cast<long>(windowCount_ + paintedCount_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (!PartOf(child)) return standard_->get_accChild(child, object);
    if (!object) return E_POINTER;
    *object = nullptr;  // a simple element, answered by its parent
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    const PaintedChild* part = PartOf(child);
    if (!part) return standard_->accLocation(left, top, width, height, child);
    if (!left || !top || !width || !height) return E_POINTER;
    RECT r = part->place;
    if (part->fillsClient) GetClientRect(window_, &r);
    // Two points are mapped as one rectangle, from client to screen coordinates. With the client
    // area's corner at 300,200 a place of 10,20,110,50 becomes left 310, top 220, width 100,
    // height 30.
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    *left = r.left, *top = r.top, *width = r.right - r.left, *height = r.bottom - r.top;
    return S_OK;
  }

  // IAccessible: the standard object's answers (which for a painted part, a
  // child it does not know, are that there is none).
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

  // IOleWindow: lets a reader find the control from its object.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IEnumVARIANT: the children, windows as their objects, painted parts by their ids.
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG given = 0;
    // The cursor counts the children passed, given those delivered; they part when a window has
    // gone. Of 3 windows and 2 parts with one window gone, a call for 5 delivers 4 and returns
    // S_FALSE.
    while (given < wanted && cursor_ < windowCount_ + paintedCount_) {
      VARIANT& v = out[given];
      VariantInit(&v);
      const size_t at = cursor_++;
      if (at >= windowCount_) {
        v.vt = VT_I4;
        // The parts follow the windows: with 3 windows, position 4 is painted_[1].
        v.lVal = painted_[at - windowCount_].id;
      } else {
        const ReaderSupport& support = ReaderSupport::Get();
        IDispatch* object = nullptr;
        if (!support.objectOf || FAILED(support.objectOf(windows_[at], OBJID_WINDOW, IID_IDispatch,
                                                         reinterpret_cast<void**>(&object))))
          continue;  // a window gone since: not a child any more
        v.vt = VT_DISPATCH;
        // The reference just obtained passes to the caller, who releases it by clearing the
        // VARIANT.
        v.pdispVal = object;
      }
      ++given;
    }
    if (fetched) *fetched = given;
    return given == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    cursor_ += count;
    return cursor_ <= windowCount_ + paintedCount_ ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    cursor_ = 0;
    return S_OK;
  }
  // Readers walk the children with Next; none asks for a second walk at once.
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  // Private, so that the object can only live on the heap and end through Release.
  ~ReaderObject() = default;

  // Null means "not ours", and the callers then forward the question. The object's own id never
  // matches, so a painted part must not use CHILDID_SELF (0) as its id.
  const PaintedChild* PartOf(const VARIANT& child) const {
    if (child.vt != VT_I4 || child.lVal == CHILDID_SELF) return nullptr;
    for (size_t i = 0; i < paintedCount_; ++i)
      if (painted_[i].id == child.lVal) return &painted_[i];
    return nullptr;
  }

  // The first reference belongs to whoever creates the object.
  LONG refs_ = 1;
  HWND window_;
  ComPtr<IAccessible> standard_;
  bool hasSelf_;
  // The name is copied as a pointer only, so the text must outlive every reader's hold on this
  // object; the same goes for the painted parts' names.
  ReaderView self_;
  std::array<PaintedChild, kMostPainted> painted_{};
  size_t paintedCount_;
  // The child windows visible when the object was made, at most 16; later ones are not added.
  std::array<HWND, 16> windows_{};
  size_t windowCount_ = 0;
  // One position for all holders of the object, moved by Next and Skip and set back by Reset.
  size_t cursor_ = 0;
};

// The standard object of `window`'s client area in a reader object of ours,
// as the answer to a reader's WM_GETOBJECT; 0 when there is none.
LRESULT Answer(HWND window, WPARAM wParam, const ReaderView* self, std::span<const PaintedChild> painted) {
  const ReaderSupport& support = ReaderSupport::Get();
  ComPtr<IAccessible> standard;
  if (!support.createStandard || !support.answer ||
      FAILED(support.createStandard(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(standard.Out()))))
    return 0;
  ComPtr<ReaderObject> object;
  *object.Out() = new ReaderObject(window, std::move(standard), self, painted);
  // LresultFromObject takes references of its own for the reader, so the object outlives the
  // release of ours at the end of this function.
  const LRESULT answer = support.answer(IID_IAccessible, wParam, static_cast<IAccessible*>(object.Get()));
  // A failure comes back as a negative HRESULT; it becomes 0, which both callers take as "no
  // answer".
  return answer > 0 ? answer : 0;
}

LRESULT CALLBACK DescribedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  // The object id is a negative 32-bit number, so lParam is cut to 32 bits before comparing,
  // however its upper half was filled.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    const auto* view = reinterpret_cast<const ReaderView*>(data);
    if (const LRESULT answer = Answer(hwnd, wParam, view, {})) return answer;
  }
  // A subclass must be off before its window is gone; the message itself still goes down the
  // chain.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, DescribedProc, kSubclassId);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

ScreenReaders::~ScreenReaders() {
  // Windows destroyed earlier have already dropped their subclass at WM_NCDESTROY.
  for (size_t i = 0; i < describedCount_; ++i)
    if (IsWindow(described_[i].window)) RemoveWindowSubclass(described_[i].window, DescribedProc, kSubclassId);
}

// A further call replaces the painted parts but adds to the described controls. Parts beyond
// kMostPainted are cut off; controls without a window or beyond kMostDescribed are passed over.
void ScreenReaders::Describe(std::span<const PaintedChild> painted, std::span<const DescribedControl> controls) {
  paintedCount_ = std::min(painted.size(), painted_.size());
  std::copy_n(painted.begin(), paintedCount_, painted_.begin());
  for (const DescribedControl& control : controls) {
    if (!control.window || describedCount_ == described_.size()) continue;
    // The slot is filled before the subclass is set, because the procedure is given the address of
    // its view. That address holds as long as this object, which cannot be copied. If setting
    // fails the count stays, and the next control reuses the slot.
    DescribedControl& kept = described_[describedCount_];
    kept = control;
    if (SetWindowSubclass(kept.window, DescribedProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&kept.view)))
      ++describedCount_;
  }
}

// Without painted parts the form needs no object of ours, and 0 leaves the question to the system.
LRESULT ScreenReaders::AnswerForForm(HWND form, WPARAM wParam, LPARAM lParam) const {
  if (static_cast<LONG>(lParam) != OBJID_CLIENT || !paintedCount_) return 0;
  return Answer(form, wParam, nullptr, std::span(painted_.data(), paintedCount_));
}
