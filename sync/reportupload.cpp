#include "sync/reportupload.h"

#include "sync/http.h"

namespace {

// One POST of the report text as the request body.
class CHttpReportUpload final : public IReportUpload {
public:
    int Start(const char* url, const void* body, int32_t length) override {
        return request.Start(url, body, length);
    }
    void Cancel() override { request.Cancel(); }
    int32_t GetState() const override { return request.state.load(); }
    void WaitForWorker() override {
        // The worker's last write is done: the request is free for the next start.
        while (request.thread && !request.IsDone())
            Sleep(10);
    }

private:
    CHttpRequest request; // its destructor cancels a running request and joins the worker
};

IReportUpload* CreateHttpReportUpload() {
    return new CHttpReportUpload;
}

} // namespace

void ReportUpload_Register() {
    Report_SetUploadFactory(CreateHttpReportUpload);
}
