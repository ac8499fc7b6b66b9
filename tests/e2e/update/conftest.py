"""Fixtures of the update tests: the configuration service that also serves
the package description and the packages (update_support.py)."""
import pytest

from config_service import serving
from update_support import UpdateService


@pytest.fixture
def service(connection_text):
    """The configuration service with the description and the packages; a
    test publishes what it needs (service.publish)."""
    yield from serving(UpdateService(), connection_text)
